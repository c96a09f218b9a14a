// Device3D's children: the getters that hand them out, and the pointers handed down to them.
#include "device3d.h"
#include "errormaps.h"
#include "com/failure.h"
#include "com/handed.h"
#include "com/trace.h"
#include <initializer_list>

HRESULT CDevice3D::GetChild(IUnknown* child, const char* missingText, IDispatch** out)
{
    return Member([&] {
        zyk::com::CheckedOut(out, IDS_NULLPOINTER);
        zyk::com::HandOut(child, out, missingText);
    });
}

// Cameras and Caps answer S_OK with an empty reference when the child is missing, and
// their failures carry no error information.
HRESULT CDevice3D::GetChildOrNone(IUnknown* child, IDispatch** out)
{
    return Member([&]() -> HRESULT {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!child) return S_OK;
        return zyk::com::HandOutCode(child, out);
    });
}

HRESULT CDevice3D::get_Ambient(IDispatch** out)
{
    return GetChild(ambient_.Get(), "Ambient Light Not Initialised.", out);
}
HRESULT CDevice3D::get_Fog(IDispatch** out) { return GetChild(fog_.Get(), "Fog Not Initialised.", out); }
HRESULT CDevice3D::get_Lights(IDispatch** out) { return GetChild(lights_.Get(), "Lights Not Initialised.", out); }
HRESULT CDevice3D::get_Objects(IDispatch** out) { return GetChild(objects_.Get(), "Objects Not Initialised.", out); }
HRESULT CDevice3D::get_Textures(IDispatch** out) { return GetChild(textures_.Get(), "Textures Not Initialised.", out); }
HRESULT CDevice3D::get_TextureFormats(IDispatch** out)
{
    return GetChild(textureFormats_.Get(), "TextureFormats Not Initialised.", out);
}
HRESULT CDevice3D::get_Sprites(IDispatch** out) { return GetChild(sprites_.Get(), "Sprites Not Initialised.", out); }
HRESULT CDevice3D::get_SimpleObjects(IDispatch** out)
{
    return GetChild(simpleObjects_.Get(), "SimpleObjects Not Initialised.", out);
}
HRESULT CDevice3D::get_Flares(IDispatch** out) { return GetChild(flares_.Get(), "Flares Not Initialised.", out); }

HRESULT CDevice3D::get_Cameras(IDispatch** out) { return GetChildOrNone(cameras_.Get(), out); }
HRESULT CDevice3D::get_Caps(IDispatch** out) { return GetChildOrNone(deviceCaps_.Get(), out); }

// Ties each child it still holds under a new generation, in the order they are handed the
// device; each says itself what it takes. A child that was handed the pointers of an earlier
// generation was let go with it; tied again, it takes the new ones.
void CDevice3D::AdoptChildren()
{
    for (IUnknown* child :
         std::initializer_list<IUnknown*>{fog_.Get(), cameras_.Get(), deviceCaps_.Get(), lights_.Get(), objects_.Get(),
                                          simpleObjects_.Get(), textures_.Get(), textureFormats_.Get(), sprites_.Get()})
        if (child) generation_.Adopt(child);
}

// The new device's pointers to the children (the first time in a generation) or to every
// child and member of the scene (a second Initialise). Initialise goes on whatever a child
// answers: a refusal is written to the debugger.
void CDevice3D::HandOn()
{
    if (!generation_.HandedOn()) AdoptChildren();
    const HRESULT refusal = generation_.HandOn(zyk::com::Handing()
                                                   .With(IID_IDirect3DDevice7, device_.Get())
                                                   .With(IID_IDirect3D7, d3d_.Get())
                                                   .With(IID_IDirectDraw7, dd_.Get()));
    if (FAILED(refusal))
        zyk::com::DebugOut("ZYK: A Child Refused the Device. (Error Code=%lx).\n", static_cast<unsigned long>(refusal));
}
