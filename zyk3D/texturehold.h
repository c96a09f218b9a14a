// The hold of a sprite, a simple object or an object on the texture it draws with, and the
// interface through which it hands the texture its device.
#pragma once
#include "zyk3D.h"
#include "com/ptr.h"
#include "com/tie.h"

// What a holder of a texture (a sprite, a simple object, an object) hands the texture it
// draws with: its own tie and its device. A texture draws on the device its collection
// handed it; once the collection lets it go (Remove, Clear, a world Load), it draws on the
// device of a holder for as long as that holder is held and keeps that device. A holder
// hands it again whenever it takes the texture or a device, and before it draws. This
// module's own interface, in no type library: a texture of another apartment does not
// answer it.
struct IHeldTexture : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE HeldBy(const zyk::com::Tie& holder, long device) = 0;
};
extern const IID IID_IHeldTexture;

// A holder's hold on a texture: the texture, and its IHeldTexture when it answers one.
class TextureHold {
public:
    // Holds texture, refusing (E_INVALIDARG, "Invalid Parameter.") anything that is not one.
    void Set(IDispatch* texture);
    void Reset();
    // Hands the holder's tie and device to the texture.
    void Hand(const zyk::com::Tie& holder, long device) const;
    ITexture* Get() const { return texture_.Get(); }
    ITexture* operator->() const { return texture_.Get(); }
    explicit operator bool() const { return texture_.Get() != nullptr; }

private:
    zyk::com::Ptr<ITexture> texture_;
    zyk::com::Ptr<IHeldTexture> held_;
};
