// CCameras: Add, and the cameras' part of the world file.
#include "cameras.h"
#include "com/create.h"
#include "errormaps.h"
#include "com/failure.h"
#include "worldfile.h"
#include "com/handed.h"
#include "com/ptr.h"
#include "com/trace.h"
#include <cstdlib>

using zyk::com::Bstr;

// Registers put_Device as the member through which a hand-on for IID_IDirect3DDevice7 reaches this
// collection, so each later Add can pass the device on.
CCameras::CCameras() { TakesOnHandOn(IID_IDirect3DDevice7, &CCameras::put_Device); }
using zyk::com::Ptr;

CCameras::~CCameras() { items_.Clear(); }

HRESULT CCameras::get_Add(BSTR name, IDispatch** out)
{
    return Member([&]() -> HRESULT {
        // out is cleared before the device check, so a call made before any device is set reports
        // "Device Not Initialised" even when out is null.
        if (out) *out = nullptr;
        if (!device_) throw failure(E_POINTER, "Device Not Initialised.");
        zyk::com::CheckedOut(out, IDS_NULLPOINTER);
        ZYK_TRACE("Creating Camera.\n");
        Ptr<ICamera> camera = zyk::com::Create<ICamera>(CLSID_Camera, "Camera Not Registered.");
        ZYK_TRACE("Setting Camera Attributes.\n");
        // The camera gets the device before it is filed and named, so any camera reached through
        // the collection already holds one.
        camera->put_Device(device_.Handle());
        items_.Put(name, camera.Get());
        ZYK_TRACE("Camera Name --> '%ls'\n", name ? name : L"");
        camera->put_Name(name);
        return zyk::com::HandOutCode(camera, out);
    });
}

HRESULT CCameras::Save(long f)
{
    return Member([&] {
        world::Block(f, [&](FILE* s) {
            ZYK_TRACE("Saving Cameras.\n");
            world::SaveSection(s, f, items_);
        });
    });
}

void world::SkimCameras(FILE* s) { SkimSection(s, "Number of Cameras to Load: %s.\n", "// Camera", SkimCamera); }

HRESULT CCameras::Load(long f)
{
    return Member([&] {
        world::Block(f, [&](FILE* s) {
            ZYK_TRACE("Loading Cameras.\n");
            // Existing cameras are cleared first, so the file's cameras replace them instead of
            // being added to them.
            Clear();
            const long count = world::ReadCount(s, "Number of Cameras to Load: %s.\n");

            world::LoadNamedMembers(
                s, f, items_, count, "// Camera",
                [&] {
                    // This maker goes through get_Add, so its camera gets the device and is filed
                    // under "Temp" until the loader names it; a failed Add or an empty result
                    // gives an empty Ptr.
                    Bstr temp(L"Temp");
                    Ptr<IDispatch> made;
                    if (FAILED(get_Add(temp.Get(), made.Out())) || !made) return Ptr<ICamera>();
                    return made.As<ICamera>(IID_ICamera);
                },
                [] { return zyk::com::Create<ICamera>(CLSID_Camera); }, [](ICamera*) {});
        });
    });
}
