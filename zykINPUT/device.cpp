// CInputDevice: the DirectInput device made and set up for its kind, its caps, Read, and the axes and buttons read.
#include "device.h"
#include "com/codetext.h"
#include "com/trace.h"
#include <cstring>

using input::Kind;
using input::KindOf;

namespace {

using CodeText = zyk::com::CodeText<const wchar_t*>;

// The failures of device creation that the client is told about.
const CodeText kCreateDeviceTexts[] = {
    {E_NOINTERFACE, L"CreateDevice: No Interface."},     {REGDB_E_CLASSNOTREG, L"CreateDevice: Device Not Registered."},
    {E_OUTOFMEMORY, L"CreateDevice: Out of Memory."},    {DIERR_NOTINITIALIZED, L"CreateDevice: Not Initialised."},
    {E_INVALIDARG, L"CreateDevice: Invalid Parameter."},
};

// Publishes the text of a device creation that failed with hr, when it has one.
void PublishCreateFailure(HRESULT hr)
{
    // Codes missing from the table publish nothing; the caller still sees the creation fail.
    if (const wchar_t* text = zyk::com::TextOf(kCreateDeviceTexts, hr))
        zyk::com::PublishError(CLSID_Device, IID_IDevice, text, hr);
}

// The number of button bytes of each state record as its data format fills it.
constexpr long kMouseButtons = sizeof(DIMOUSESTATE::rgbButtons);
// These bound get_ButtonPressed: a mouse record holds 4 button bytes and a joystick record holds
// 32.
constexpr long kJoystickButtons = sizeof(DIJOYSTATE::rgbButtons);

} // namespace

CInputDevice::CInputDevice() = default;

CInputDevice::~CInputDevice()
{
    // Close clears the device's event notification before the event handle is closed below, so the
    // device is not left holding a closed handle.
    Close();
    if (notification_) CloseHandle(notification_);
}

bool CInputDevice::EnsureDirectInput()
{
    // The DirectInput object is made once and kept. A failure leaves it empty, so the next call
    // tries again. instance_ must be set by put_hInstance first, and a later put_hInstance does
    // not remake an object that exists.
    if (directInput_) return true;
    HRESULT hr = DirectInputCreateA(instance_, 0x0700, directInput_.Out(), nullptr);
    if (FAILED(hr)) {
        directInput_.Reset();
        ZYK_TRACE("Error: %lx\n", static_cast<unsigned long>(hr));
        return false;
    }
    return true;
}

bool CInputDevice::EnsureDevice()
{
    if (!EnsureDirectInput()) return false;
    // An existing device is returned as it is. Only a newly made device runs the set-up for its
    // kind, which also acquires it.
    if (device_) return true;
    HRESULT hr = directInput_->CreateDevice(guid_, device_.Out(), nullptr);
    if (FAILED(hr) || !device_) {
        device_.Reset();
        ZYK_TRACE("Error: %lx\n", static_cast<unsigned long>(hr));
        PublishCreateFailure(hr);
        return false;
    }
    return SetUp();
}

bool CInputDevice::SetUp()
{
    // A device of kind None gets no data format or cooperative level and still counts as set up.
    switch (KindOf(type_)) {
    case Kind::Mouse: return SetUpMouse();
    case Kind::Joystick: return SetUpJoystick();
    case Kind::Keyboard: return SetUpKeyboard();
    case Kind::ForceFeedback: return SetUpForceFeedback();
    case Kind::None: break;
    }
    return true;
}

bool CInputDevice::SetUpMouse()
{
    if (FAILED(device_->SetDataFormat(&c_dfDIMouse))) return false;
    if (FAILED(device_->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND))) return false;
    // The event is made once, auto-reset and unsignalled, and is reused by every later mouse
    // device; the destructor closes it.
    if (!notification_) notification_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!notification_) return false;
    // DirectInput accepts a notification event only while the device is unacquired, so this call
    // must come before Acquire.
    if (FAILED(device_->SetEventNotification(notification_))) return false;
    return SUCCEEDED(device_->Acquire());
}

bool CInputDevice::SetUpJoystick()
{
    ZYK_TRACE("Initialising Joystick.\n");
    HRESULT hr = device_->SetDataFormat(&c_dfDIJoystick);
    if (FAILED(hr)) {
        ZYK_TRACE("SetDataFormat. %lx\n", static_cast<unsigned long>(hr));
        return false;
    }
    hr = device_->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_BACKGROUND);
    if (FAILED(hr)) {
        if (hr == E_HANDLE)
            ZYK_TRACE("SetCooperativeLevel: Handle Invalid.\n");
        else if (hr == DIERR_NOTINITIALIZED)
            ZYK_TRACE("SetCooperativeLevel: Not Initialised.\n");
        else if (hr == E_INVALIDARG)
            ZYK_TRACE("SetCooperativeLevel: Invalid Parameter.\n");
        return false;
    }
    // The X axis runs from -1000 to 1000; the others keep the driver's range.
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    // With DIPH_BYOFFSET, dwObj 0 names the field at offset 0 of DIJOYSTATE, which is lX, so only
    // the X axis gets the -1000 to 1000 range.
    range.diph.dwObj = 0;
    range.diph.dwHow = DIPH_BYOFFSET;
    range.lMin = -1000;
    range.lMax = 1000;
    hr = device_->SetProperty(DIPROP_RANGE, &range.diph);
    if (FAILED(hr)) {
        ZYK_TRACE("SetProperty. %lx\n", static_cast<unsigned long>(hr));
        return false;
    }
    // The version 2 interface supplies Poll, which ReadJoystick calls before each read; set-up
    // fails without it.
    hr = device_->QueryInterface(IID_IDirectInputDevice2A, reinterpret_cast<void**>(polling_.Out()));
    if (FAILED(hr)) {
        polling_.Reset();
        ZYK_TRACE("QueryInterface. %lx\n", static_cast<unsigned long>(hr));
        return false;
    }
    hr = device_->Acquire();
    if (FAILED(hr)) {
        if (hr == DIERR_OTHERAPPHASPRIO)
            ZYK_TRACE("Acquire. Other App Has Priority. %lx\n", static_cast<unsigned long>(hr));
        else if (hr == DIERR_NOTINITIALIZED)
            ZYK_TRACE("Acquire. Not Initialised. %lx\n", static_cast<unsigned long>(hr));
        else if (hr == E_INVALIDARG)
            ZYK_TRACE("Acquire. Invalid Parameter. %lx\n", static_cast<unsigned long>(hr));
        return false;
    }
    return true;
}

bool CInputDevice::SetUpKeyboard()
{
    // Access is shared and foreground. Read never fetches keyboard state, so set-up is all a
    // keyboard device gets.
    if (FAILED(device_->SetDataFormat(&c_dfDIKeyboard))) return false;
    if (FAILED(device_->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) return false;
    return SUCCEEDED(device_->Acquire());
}

bool CInputDevice::SetUpForceFeedback()
{
    // The version 7 interface takes the device's place.
    zyk::com::Ptr<IDirectInputDeviceA> device7 = device_.As<IDirectInputDeviceA>(IID_IDirectInputDevice7A);
    if (!device7) return false;
    // From here on device_ is the version 7 interface, and every later call goes through it.
    device_ = device7;
    if (FAILED(device_->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND))) return false;
    if (FAILED(device_->SetDataFormat(&c_dfDIJoystick))) return false;
    DIPROPDWORD autocenter{};
    autocenter.diph.dwSize = sizeof(DIPROPDWORD);
    autocenter.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    autocenter.diph.dwObj = 0;
    // DIPH_DEVICE with dwObj 0 applies the property to the whole device, turning auto-centering
    // off.
    autocenter.diph.dwHow = DIPH_DEVICE;
    autocenter.dwData = DIPROPAUTOCENTER_OFF;
    if (FAILED(device_->SetProperty(DIPROP_AUTOCENTER, &autocenter.diph))) return false;
    return SUCCEEDED(device_->Acquire());
}

// Forgets the device and what was taken from it; the DirectInput object stays.
void CInputDevice::ReleaseDevice()
{
    // polling_ is another interface on the same device, so it is let go with it; the DirectInput
    // object is left as it is.
    polling_.Reset();
    if (device_) device_->SetEventNotification(nullptr);
    device_.Reset();
}

HRESULT CInputDevice::Close()
{
    return Member([&] {
        // Unacquire comes before the release. The DirectInput object stays, so the next Read makes
        // a fresh device through EnsureDevice.
        if (device_) device_->Unacquire();
        ReleaseDevice();
        return S_OK;
    });
}

HRESULT CInputDevice::RunControlPanel()
{
    return Member([&]() -> HRESULT {
        // The active window is used only when none was given, and it stays stored for later
        // set-ups.
        if (!window_) window_ = GetActiveWindow();
        if (!EnsureDirectInput() || !EnsureDevice()) return E_FAIL;
        HRESULT result = S_OK;
        if (FAILED(device_->RunControlPanel(window_, 0))) {
            zyk::com::DebugOut("RunControlPanel Failed.\n");
            result = E_FAIL;
        } else {
            zyk::com::DebugOut("RunControlPanel Succeeded.\n");
        }
        // Both the device and DirectInput are let go after the panel, so the next use makes them
        // again and sets the device up afresh.
        ReleaseDevice();
        directInput_.Reset();
        return result;
    });
}

HRESULT CInputDevice::get_Type(Device_Types* out) { return Get(static_cast<Device_Types>(type_), out); }

HRESULT CInputDevice::put_Type(Device_Types type)
{
    return Member([&] {
        // Read and the axes follow the new kind at once. A device that already exists keeps the
        // set-up of its earlier kind until Close.
        type_ = input::StoredType(type);
        return S_OK;
    });
}

HRESULT CInputDevice::get_Name(BSTR* out) { return Get(name_, out); }

HRESULT CInputDevice::put_Name(BSTR name) { return Put(name_, name); }

HRESULT CInputDevice::get_ProductName(BSTR* out) { return Get(productName_, out); }

HRESULT CInputDevice::put_ProductName(BSTR name) { return Put(productName_, name); }

HRESULT CInputDevice::put_hInstance(long instance)
{
    return Member([&] {
        instance_ = zyk::com::FromHandle<HINSTANCE__>(instance);
        return S_OK;
    });
}

// The address of a 16-byte instance id, copied at once; 0 leaves the id as it was.
HRESULT CInputDevice::put_GUID(long guid)
{
    return Member([&]() -> HRESULT {
        const GUID* source = zyk::com::FromHandle<const GUID>(guid);
        if (!source) return E_POINTER;
        // The id is copied here, so the caller's memory need not outlive the call. A device
        // already made keeps the id it was made with.
        std::memcpy(&guid_, source, sizeof guid_);
        return S_OK;
    });
}

HRESULT CInputDevice::Capabilities(DIDEVCAPS& caps)
{
    // Asking for capabilities makes, sets up and acquires the device when there is none.
    if (!EnsureDirectInput() || !EnsureDevice()) return E_FAIL;
    std::memset(&caps, 0, sizeof caps);
    caps.dwSize = sizeof(DIDEVCAPS);
    HRESULT hr = device_->GetCapabilities(&caps);
    if (FAILED(hr)) return hr;
    return S_OK;
}

HRESULT CInputDevice::get_Attached(short* out)
{
    return Member([&]() -> HRESULT {
        if (!out) return E_POINTER;
        DIDEVCAPS caps;
        HRESULT hr = Capabilities(caps);
        if (FAILED(hr)) {
            // E_FAIL comes from making DirectInput or the device, which trace their own failures.
            // Any other code is traced here, and both cases reach the client as E_FAIL.
            if (hr != E_FAIL) ZYK_TRACE("Capabilities Failed: %lx\n", static_cast<unsigned long>(hr));
            return E_FAIL;
        }
        *out = (caps.dwFlags & DIDC_ATTACHED) ? 1 : 0;
        return S_OK;
    });
}

// A figure of the device's capabilities: E_FAIL when they cannot be read.
HRESULT CInputDevice::CapsFigure(DWORD DIDEVCAPS::*field, long* out)
{
    return Member([&]() -> HRESULT {
        if (!out) return E_POINTER;
        DIDEVCAPS caps;
        if (FAILED(Capabilities(caps))) return E_FAIL;
        *out = static_cast<long>(caps.*field);
        return S_OK;
    });
}

HRESULT CInputDevice::get_Buttons(long* out) { return CapsFigure(&DIDEVCAPS::dwButtons, out); }

HRESULT CInputDevice::get_Axes(long* out) { return CapsFigure(&DIDEVCAPS::dwAxes, out); }

HRESULT CInputDevice::get_HW_Revision(long* out) { return CapsFigure(&DIDEVCAPS::dwHardwareRevision, out); }

// The kinds of mouse, joystick and keyboard are not told: the caller's value is kept.
HRESULT CInputDevice::get_MouseType(Mouse_Types*)
{
    return Member([] { return S_OK; });
}

HRESULT CInputDevice::get_JoystickType(Joystick_Types*)
{
    return Member([] { return S_OK; });
}

HRESULT CInputDevice::get_KeyboardType(Keyboard_Types*)
{
    return Member([] { return S_OK; });
}

bool CInputDevice::ReadJoystick()
{
    if (!device_) return false;
    if (polling_) {
        // Poll's result is only traced, and the state is read in any case.
        HRESULT hr = polling_->Poll();
        if (hr == DIERR_NOTACQUIRED)
            ZYK_TRACE("Poll: Not Acquired.\n");
        else if (hr == DIERR_NOTINITIALIZED)
            ZYK_TRACE("Poll: Not Initialised.\n");
        else if (hr == DIERR_INPUTLOST)
            ZYK_TRACE("Poll: Input Lost.\n");
    }
    // The state is read into a local, so joystick_ keeps the last good state when this read fails.
    DIJOYSTATE state;
    HRESULT hr = device_->GetDeviceState(sizeof(DIJOYSTATE), &state);
    if (hr == DI_OK) {
        joystick_ = state;
        return true;
    }
    if (hr == E_PENDING) {
        ZYK_TRACE("GetDeviceState: Pending.\n");
    } else if (hr == DIERR_NOTACQUIRED || hr == DIERR_INPUTLOST) {
        ZYK_TRACE("%s", hr == DIERR_NOTACQUIRED ? "GetDeviceState: Not Acquired - Attempting to Acquire: "
                                                : "GetDeviceState: Input Lost.\n");
        // Set-up runs again to reacquire, but this read still returns false. The next Read gets
        // fresh data if the reacquire worked.
        [[maybe_unused]] const bool reacquired = SetUpJoystick();
        ZYK_TRACE("%s", reacquired ? "Succeeded.\n" : "Failed.\n");
    } else if (hr == DIERR_NOTINITIALIZED) {
        ZYK_TRACE("GetDeviceState: Not Initialised.\n");
    } else if (hr == E_INVALIDARG) {
        ZYK_TRACE("GetDeviceState: Invalid Parameter.\n");
    }
    return false;
}

HRESULT CInputDevice::Read()
{
    return Member([&]() -> HRESULT {
        // The result is not checked here: the mouse case tests device_ itself, and ReadJoystick
        // does the same.
        if (!device_) EnsureDevice();
        switch (KindOf(type_)) {
        case Kind::Mouse: {
            if (!device_) return E_FAIL;
            // The size of the record that c_dfDIMouse fills: three axes, four buttons.
            DIMOUSESTATE state;
            if (FAILED(device_->GetDeviceState(sizeof(DIMOUSESTATE), &state))) return E_FAIL;
            mouse_ = state;
            return S_OK;
        }
        case Kind::Joystick: return ReadJoystick() ? S_OK : E_FAIL;
        case Kind::Keyboard:
        // Keyboard and force-feedback devices are not read; S_OK leaves the stored states as they
        // were.
        case Kind::ForceFeedback: return S_OK;
        case Kind::None: break;
        }
        return E_FAIL;
    });
}

HRESULT CInputDevice::Axis(LONG DIMOUSESTATE::*mouse, LONG DIJOYSTATE::*joystick, long* out) const
{
    if (!out) return E_POINTER;
    switch (KindOf(type_)) {
    // The value is the last state Read stored. Other kinds leave *out as it was and still return
    // S_OK.
    case Kind::Mouse: *out = mouse_.*mouse; break;
    case Kind::Joystick: *out = joystick_.*joystick; break;
    default: break;
    }
    return S_OK;
}

HRESULT CInputDevice::get_X(long* out)
{
    return Member([&] { return Axis(&DIMOUSESTATE::lX, &DIJOYSTATE::lX, out); });
}

HRESULT CInputDevice::get_Y(long* out)
{
    return Member([&] { return Axis(&DIMOUSESTATE::lY, &DIJOYSTATE::lY, out); });
}

HRESULT CInputDevice::get_Z(long* out)
{
    return Member([&] { return Axis(&DIMOUSESTATE::lZ, &DIJOYSTATE::lZ, out); });
}

// 1 when button number (0-based) was down in the last state read; a number the state
// record does not hold yields 0.
HRESULT CInputDevice::get_ButtonPressed(long number, short* out)
{
    return Member([&]() -> HRESULT {
        if (!out) return E_POINTER;
        *out = 0;
        switch (KindOf(type_)) {
        case Kind::Mouse:
            // DirectInput marks a pressed button with the high bit of its byte. For a mouse,
            // number 4 is past the 4 bytes and yields 0; a joystick accepts 0 to 31.
            if (number >= 0 && number < kMouseButtons && (mouse_.rgbButtons[number] & 0x80)) *out = 1;
            break;
        case Kind::Joystick:
            if (number >= 0 && number < kJoystickButtons && (joystick_.rgbButtons[number] & 0x80)) *out = 1;
            break;
        default: break;
        }
        return S_OK;
    });
}

HRESULT CInputDevice::get_Window(long* out) { return Get(zyk::com::ToHandle(window_), out); }

HRESULT CInputDevice::put_Window(long window)
{
    return Member([&] {
        // The window is used by the set-up's SetCooperativeLevel, so a device already made keeps
        // the window it was set up with.
        window_ = zyk::com::FromHandle<HWND__>(window);
        return S_OK;
    });
}
