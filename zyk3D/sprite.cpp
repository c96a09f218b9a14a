// CSprite: its corners, transparency, texture, Render on the screen and Free.
#include "sprite.h"
#include "com/create.h"
#include "errormaps.h"
#include "com/failure.h"
#include "com/handed.h"
#include "com/trace.h"
#include <d3dx.h>

using zyk::com::DebugOut;
using zyk::com::Ptr;

namespace {

// 0 to 1 inclusive; NaN is outside.
bool IsAlpha(float v) { return v >= 0.0f && v <= 1.0f; }

} // namespace

// put_Device is registered against the device interface, and the name starts empty. The five
// Positions are made in turn: the first that cannot be made throws E_POINTER through Member, and
// the rest are not tried.
CSprite::CSprite()
{
    TakesOnHandOn(IID_IDirect3DDevice7, &CSprite::put_Device);
    name_ = zyk::com::Bstr(L"");
    Member([&] {
        for (Ptr<IPosition>* position : {&position_, &topLeft_, &topRight_, &bottomLeft_, &bottomRight_}) {
            *position = zyk::com::Create<IPosition>(CLSID_Position);
            if (!*position) throw failure(E_POINTER, "Failed to initialise Position.");
        }
    });
}

// Destruction lets go of the same resources that Free does.
CSprite::~CSprite() { FreeResources(); }

// This serves get_Position and the four corner getters. A Position reset by Free is handed out as
// a failure with the text given here.
HRESULT CSprite::Corner(const Ptr<IPosition>& corner, IDispatch** out)
{
    return Member([&] {
        zyk::com::CheckedOut(out, IDS_NULLPOINTER);
        zyk::com::HandOut(corner, out, "Position Not Initialised.");
    });
}

HRESULT CSprite::put_Transparent(float value)
{
    return Member([&] {
        // Both bounds are inclusive, and NaN fails both comparisons. For example, 1.0 is kept and
        // 1.5 is refused.
        if (!IsAlpha(value)) throw failure(E_FAIL, "Transparency Setting must be between 0.0 amd 1.0.");
        transparent_ = value;
    });
}

HRESULT CSprite::put_Name(BSTR name)
{
    return Member([&] {
        DebugOut("ZYK: Setting Sprite Name --> \n");
        // A null BSTR is stored as an empty name.
        return name_.Assign(name ? name : zyk::com::Bstr(L"").Get());
    });
}

HRESULT CSprite::put_Enabled(VARIANT_BOOL enabled)
{
    return Member([&] {
        // Any nonzero value enables the sprite, not just VARIANT_TRUE (-1).
        enabled_ = enabled != 0;
        DebugOut(enabled_ ? "ZYK: Sprite --> Enabled.\n" : "ZYK: Sprite --> Disabled.\n");
    });
}

HRESULT CSprite::get_Texture(IDispatch** out)
{
    return Member([&] {
        zyk::com::CheckedOut(out, IDS_NULLPOINTER);
        zyk::com::HandOut(texture_.Get(), out, "Texture Has Not Been Assigned.");
    });
}

HRESULT CSprite::put_Texture(IDispatch* texture)
{
    return Member([&] {
        DebugOut("ZYK: Setting Sprite Texture --> \n");
        texture_.Set(texture);
        // The new texture is handed the sprite's tie and device, so it draws on the sprite's
        // device.
        texture_.Hand(OwnTie(), device_.Handle());
    });
}

HRESULT CSprite::Render()
{
    return Member([&]() -> HRESULT {
        // A disabled sprite succeeds without checking its device or position.
        if (!enabled_) return S_OK;
        if (!device_) {
            DebugOut("ZYK: (ERROR) Device Not Initialised.\n");
            throw failure(E_POINTER, "Device Not Initialised.");
        }
        // position_ is empty only after Free.
        if (!position_) throw failure(E_POINTER, "Position Not Initialised.");
        D3DXVECTOR3 point{};
        position_->get_X(&point.x);
        position_->get_Y(&point.y);
        position_->get_Z(&point.z);
        // Without a texture the handle stays 0, and it is still turned into a surface pointer for
        // the draw.
        long handle = 0;
        if (texture_) {
            // The device is handed again before each draw.
            texture_.Hand(OwnTie(), device_.Handle());
            texture_->get_Handle(&handle);
        }
        IDirectDrawSurface7* surface = zyk::com::FromHandle<IDirectDrawSurface7>(handle);
        // The sprite is drawn at the Position's point, with transparent_ as its alpha and with its
        // scale and rotation.
        HRESULT hr =
            D3DXDrawSpriteSimple(surface, device_.Get(), &point, transparent_, scale_, rotation_, nullptr, nullptr);
        if (FAILED(hr)) {
            ZYK_TRACE("D3DXDrawSpriteSimple Failed. (Error Code=%lx).\n", static_cast<unsigned long>(hr));
            // Three known codes get their own texts, and any other code gets the unknown-error
            // text. Every branch throws, so no failure reaches the S_OK.
            switch (hr) {
            case E_INVALIDARG:
                DebugOut("ZYK: (ERROR) D3DXDrawSprite3D Failed (Invalid Parameters).\n");
                throw failure(hr, IDS_INVALIDPARAMETER);
            case DDERR_INVALIDOBJECT:
                DebugOut("ZYK: (ERROR) D3DXDrawSprite3D Failed (Invalid Object).\n");
                throw failure(hr, IDS_INVALIDOBJECT);
            case D3DXERR_NULLPOINTER:
                DebugOut("ZYK: (ERROR) D3DXDrawSprite3D Failed (Null Pointer).\n");
                throw failure(hr, IDS_NULLPOINTER);
            default:
                DebugOut("ZYK: (ERROR) D3DXDrawSprite3D Failed (Unknown Error).\n");
                throw failure(hr, IDS_UNKNOWNERROR);
            }
        }
        return S_OK;
    });
}

HRESULT CSprite::Free()
{
    return Member([&] { FreeResources(); });
}

void CSprite::FreeResources()
{
    DebugOut("ZYK: Freeing Sprite Resources.\n");
    // Once this has run, Render of an enabled sprite fails as one without a device. Each corner
    // getter fails as not initialised.
    texture_.Reset();
    device_.Reset();
    position_.Reset();
    topLeft_.Reset();
    topRight_.Reset();
    bottomLeft_.Reset();
    bottomRight_.Reset();
}
