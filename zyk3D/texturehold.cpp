// TextureHold: a holder's texture, and the holder's device handed to it.
#include "texturehold.h"
#include "errormaps.h"
#include "com/failure.h"

// {A857E9DA-F500-4260-A1C8-012C62ADA328}
const IID IID_IHeldTexture = {0xA857E9DA, 0xF500, 0x4260, {0xA1, 0xC8, 0x01, 0x2C, 0x62, 0xAD, 0xA3, 0x28}};

void TextureHold::Set(IDispatch* texture)
{
    // Only a texture of this engine can be drawn with; anything else is refused.
    zyk::com::Ptr<ITexture> t;
    if (texture && FAILED(texture->QueryInterface(IID_ITexture, reinterpret_cast<void**>(t.Out()))))
        throw failure(E_INVALIDARG, IDS_INVALIDPARAMETER);
    held_ = t ? t.As<IHeldTexture>(IID_IHeldTexture) : zyk::com::Ptr<IHeldTexture>();
    texture_ = t;
}

void TextureHold::Reset()
{
    held_.Reset();
    texture_.Reset();
}

void TextureHold::Hand(const zyk::com::Tie& holder, long device) const
{
    if (held_) held_->HeldBy(holder, device);
}
