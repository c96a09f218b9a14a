// CGfxDevices: one Device filed for each DirectDraw driver, Version, Machine, and the control's icon.
#include "devices.h"
#include "com/create.h"
#include "com/trace.h"
#include "resource.h"

using zyk::com::Bstr;
using zyk::com::Ptr;

namespace {

using DirectDrawEnumerateExFn = HRESULT(WINAPI*)(LPDDENUMCALLBACKEXA, void*, DWORD);

} // namespace

// The Version object is made first, then the icon, then one Device for each DirectDraw driver
// through EnumerateDevices.
CGfxDevices::CGfxDevices()
{
    version_ = zyk::com::Create<IVersion>(CLSID_Version, nullptr, nullptr, zyk::com::Through::Com);
    icon_ = static_cast<HICON>(LoadImageW(zyk::com::ThisModule().Instance(), MAKEINTRESOURCEW(IDI_DEVICES), IMAGE_ICON,
                                          32, 32, LR_DEFAULTCOLOR));
    // Enumeration runs at construction, so the collection already holds every Device that
    // enumeration reported by the time a client can reach it.
    Member([&] { EnumerateDevices(); });
}

CGfxDevices::~CGfxDevices()
{
    zyk::com::DebugOut("ZYK: (INFO) Device Clean Up.\n");
    // The Devices are let go before the Version; the icon is destroyed only if LoadImageW gave
    // one.
    items_.Clear();
    version_.Reset();
    if (icon_) DestroyIcon(icon_);
}

void CGfxDevices::EnumerateDevices()
{
    HMODULE ddraw = LoadLibraryA("ddraw.dll");
    if (!ddraw) throw failure(E_FAIL, "DDRAW.DLL Not Found.");
    HRESULT hr;
    // DirectDrawEnumerateExA is looked up at run time, and the older DirectDrawEnumerateA is used
    // only when the loaded ddraw.dll lacks it; the Ex flags add secondary display devices and
    // non-display devices.
    if (auto enumerateEx = reinterpret_cast<DirectDrawEnumerateExFn>(GetProcAddress(ddraw, "DirectDrawEnumerateExA"))) {
        hr = enumerateEx(&DDEnumCallbackEx, this, DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES);
    } else {
        hr = DirectDrawEnumerateA(&DDEnumCallback, this);
    }
    // The library is freed whether or not enumeration succeeded, and only after it returns; a
    // failed enumeration then throws with its own result code.
    FreeLibrary(ddraw);
    if (FAILED(hr)) throw failure(hr, "Direct Draw Enumerate Failed.");
}

BOOL WINAPI CGfxDevices::DDEnumCallback(GUID* guid, LPSTR description, LPSTR name, void* context)
{
    // The older callback has no monitor, so it forwards to the Ex callback with a null one.
    return DDEnumCallbackEx(guid, description, name, context, nullptr);
}

BOOL WINAPI CGfxDevices::DDEnumCallbackEx(GUID* guid, LPSTR description, LPSTR name, void* context, HMONITOR)
{
    auto* self = static_cast<CGfxDevices*>(context);
    Ptr<IDevice> device = zyk::com::Create<IDevice>(CLSID_Device, nullptr, nullptr, zyk::com::Through::Com);
    // Returning FALSE stops enumeration, so a Device that cannot be made ends the listing there.
    if (!device) return FALSE;
    Bstr key = Bstr::FromAnsi(name);
    Bstr text = Bstr::FromAnsi(description);
    device->put_Name(key.Get());
    device->put_Description(text.Get());
    // DirectDraw hands a null GUID for the primary display driver; that case is passed as 0.
    device->put_GUID(guid ? zyk::com::ToHandle(guid) : 0);
    try {
        // The Device is filed under its driver name; if filing throws, enumeration stops at that
        // driver.
        self->items_.Put(key.Get(), device.Get());
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

HRESULT CGfxDevices::get_Version(IDispatch** out)
{
    return Member([&] { zyk::com::HandOut(version_, out, "Version Not Initialised."); });
}

HRESULT CGfxDevices::put_Machine(BSTR name)
{
    return Member([&]() -> HRESULT {
        HRESULT hr = machine_.Assign(name);
        // The machine name is stored before any Device hears of it, so a failed assignment leaves
        // every Device as it was; what each Device returns is ignored.
        if (FAILED(hr)) return hr;
        items_.ForEach([&](const std::wstring&, IDevice* device) { device->put_Machine(machine_.Get()); });
        return S_OK;
    });
}

// The icon at the top-left of the container's rectangle, in a 32 x 32 area of its own.
HRESULT CGfxDevices::OnDraw(HDC dc, const RECT& bounds)
{
    RECT area = bounds;
    if (icon_) DrawIcon(dc, area.left, area.top, icon_);
    area.right = area.left + 32;
    area.bottom = area.top + 32;
    return S_OK;
}
