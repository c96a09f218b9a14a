// ControlBase: the ActiveX control's embedding, in-place activation, drawing, window and persistence.
#include "control.h"
#include "ptr.h"
#include <cstddef>
#include <cstring>
#include <cwchar>

namespace zyk::com {

namespace {

const wchar_t kWindowClass[] = L"ZykControl";
// Written first in every stream by Save; Load rejects a stream that starts with any other value.
const DWORD kStreamVersion = 0x00010000;
// Upper bounds Load accepts for the property count and for one name's length in characters; the
// name buffer in Load has room for kMaxNameLength characters plus a terminator.
const DWORD kMaxStreamProperties = 256, kMaxNameLength = 256;

// HIMETRIC units (0.01 mm) from screen pixels and back.
long PixelsToHimetric(long pixels, int perInch) { return MulDiv(pixels, 2540, perInch); }

// Falls back to 96 when no screen DC can be had or the device reports a non-positive value, so
// callers never divide by zero in MulDiv.
int ScreenPixelsPerInch(int index)
{
    HDC screen = GetDC(nullptr);
    int n = screen ? GetDeviceCaps(screen, index) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return n > 0 ? n : 96;
}

// The class of every control window of the module: no class background brush (the
// control paints its background in WM_ERASEBKGND with the container's colour). The platform
// keeps a DLL's window classes after the DLL is unloaded, with the procedure of the old
// image: the class is unregistered when the module unloads, and one left behind by an
// earlier load of the module is replaced.
class ControlClass {
public:
    // Runs when the module's static objects are destroyed at unload, so a later load of the same
    // DLL never finds a class whose procedure points into the unloaded image.
    ~ControlClass()
    {
        if (instance_) UnregisterClassW(kWindowClass, instance_);
    }

    bool Register(WNDPROC proc)
    {
        // Registration happens once per load; later calls from further controls return at once.
        if (instance_) return true;
        const HINSTANCE instance = ThisModule().Instance();
        WNDCLASSW wc{};
        // A class of the same name under this instance can only be left from an earlier load, so
        // it is dropped before registering with the current procedure.
        if (GetClassInfoW(instance, kWindowClass, &wc)) UnregisterClassW(kWindowClass, instance);
        wc = WNDCLASSW{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = proc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kWindowClass;
        if (!RegisterClassW(&wc)) return false;
        // Recorded only after a successful registration, so the destructor unregisters only what
        // this load registered.
        instance_ = instance;
        return true;
    }

private:
    HINSTANCE instance_ = nullptr; // set while the class is registered
};

// One object for the whole module; its destructor runs at unload.
ControlClass g_controlClass;

// The notifications of a child window that the control window reflects back to the child.
bool IsReflectable(UINT msg)
{
    switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return true;
    default: return false;
    }
}

// The child window that sent a reflectable notification to its parent, or nullptr.
HWND NotifyingChild(UINT msg, WPARAM wparam, LPARAM lparam, HWND parent)
{
    // Each notification carries the child differently; a result of nullptr makes HandleMessage
    // pass the message to DefWindowProcW unreflected.
    switch (msg) {
    case WM_NOTIFY: return lparam ? reinterpret_cast<NMHDR*>(lparam)->hwndFrom : nullptr;
    // A wparam of 0 means the item belongs to a menu, not a child control.
    case WM_DRAWITEM: return wparam && lparam ? reinterpret_cast<DRAWITEMSTRUCT*>(lparam)->hwndItem : nullptr;
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    // These carry the child's control ID in wparam (0 for menus), so the child is looked up by ID
    // under the control window.
    case WM_DELETEITEM: return wparam ? GetDlgItem(parent, static_cast<int>(wparam)) : nullptr;
    case WM_PARENTNOTIFY:
        // For mouse events lparam holds coordinates, not a window, so only creation and
        // destruction name a child.
        if (LOWORD(wparam) == WM_CREATE || LOWORD(wparam) == WM_DESTROY) return reinterpret_cast<HWND>(lparam);
        return nullptr;
    // WM_COMMAND, WM_CTLCOLOR*, scroll and list-box key messages put the child handle in lparam; a
    // menu or accelerator WM_COMMAND has 0 there.
    default: return reinterpret_cast<HWND>(lparam); // the others name the child in lparam
    }
}

// A short read counts as failure: with two bytes left in the stream, reading a 4-byte DWORD yields
// STG_E_READFAULT.
HRESULT ReadExact(IStream* s, void* buffer, ULONG size)
{
    ULONG got = 0;
    HRESULT hr = s->Read(buffer, size, &got);
    if (FAILED(hr)) return hr;
    return got == size ? S_OK : STG_E_READFAULT;
}

// Likewise a partial write becomes STG_E_WRITEFAULT, so Save either writes all requested bytes or
// reports an error.
HRESULT WriteExact(IStream* s, const void* buffer, ULONG size)
{
    ULONG put = 0;
    HRESULT hr = s->Write(buffer, size, &put);
    if (FAILED(hr)) return hr;
    return put == size ? S_OK : STG_E_WRITEFAULT;
}

} // namespace

// The default extent is 32 pixels in HIMETRIC: at 96 dpi MulDiv(32, 2540, 96) rounds 846.67 to
// 847, at 120 dpi it gives 677.
ControlBase::ControlBase(const CLSID& clsid, ConnectionPoint& events)
    : clsid_(clsid), events_(events), backColour_(GetSysColor(COLOR_WINDOW))
{
    // 32 x 32 pixels until the container says otherwise.
    extent_.cx = PixelsToHimetric(32, ScreenPixelsPerInch(LOGPIXELSX));
    extent_.cy = PixelsToHimetric(32, ScreenPixelsPerInch(LOGPIXELSY));
}

ControlBase::~ControlBase()
{
    // The window goes first; DestroyControlWindow detaches it from this object so no message
    // reaches a control being destroyed.
    DestroyControlWindow();
    if (inPlaceSite_) inPlaceSite_->Release();
    if (site_) site_->Release();
    if (viewSink_) viewSink_->Release();
    if (adviseHolder_) adviseHolder_->Release();
}

HRESULT ControlBase::QueryControl(REFIID iid, void** out)
{
    *out = nullptr;
    // IOleWindow and IPersist are bases of several interfaces this class implements, so each is
    // reached through one chosen interface to avoid an ambiguous conversion; an unknown IID leaves
    // *out null.
    if (iid == IID_IOleObject)
        *out = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow)
        *out = static_cast<IOleInPlaceObject*>(this);
    else if (iid == IID_IOleInPlaceActiveObject)
        *out = static_cast<IOleInPlaceActiveObject*>(this);
    else if (iid == IID_IViewObject || iid == IID_IViewObject2)
        *out = static_cast<IViewObject2*>(this);
    else if (iid == IID_IOleControl)
        *out = static_cast<IOleControl*>(this);
    else if (iid == IID_IPersistStreamInit || iid == IID_IPersist)
        *out = static_cast<IPersistStreamInit*>(this);
    else if (iid == IID_IPersistStorage)
        *out = static_cast<IPersistStorage*>(this);
    else if (iid == IID_IPersistPropertyBag)
        *out = static_cast<IPersistPropertyBag*>(this);
    else if (iid == IID_IQuickActivate)
        *out = static_cast<IQuickActivate*>(this);
    else
        return E_NOINTERFACE;
    return S_OK;
}

// ---- IOleObject ----

HRESULT ControlBase::SetClientSite(IOleClientSite* site)
{
    // The container may keep no reference of its own on the site: the control keeps one.
    if (site) site->AddRef();
    // AddRef before Release keeps the site alive when the same site is set again.
    if (site_) site_->Release();
    site_ = site;
    // A new site means colours handed over by an earlier QuickActivate no longer apply, so the
    // ambient back colour is read again.
    backFromContainer_ = false;
    if (site_) ReadAmbients();
    return S_OK;
}

HRESULT ControlBase::GetClientSite(IOleClientSite** out)
{
    if (!out) return E_POINTER;
    *out = site_;
    // No site is not an error: the caller gets S_OK and a null pointer.
    if (site_) site_->AddRef();
    return S_OK;
}

HRESULT ControlBase::Close(DWORD saveOption)
{
    // Deactivating first destroys the window and releases the in-place site before the client site
    // is let go below.
    InPlaceDeactivate();
    // OLECLOSE_NOSAVE and a clean control skip saving; PROMPTSAVE saves without prompting.
    if (dirty_ && site_ && (saveOption == OLECLOSE_SAVEIFDIRTY || saveOption == OLECLOSE_PROMPTSAVE)) {
        site_->SaveObject();
        if (adviseHolder_) adviseHolder_->SendOnSave();
    }
    // Advise sinks hear of the close whether or not anything was saved.
    if (adviseHolder_) adviseHolder_->SendOnClose();
    // A closed control goes back to the loaded state and lets its site go, which breaks
    // the cycle of the container holding the control and the control holding the site.
    if (site_) {
        // site_ is cleared before Release so any call back into the control during the release
        // sees no site.
        IOleClientSite* site = site_;
        site_ = nullptr;
        site->Release();
    }
    return S_OK;
}

HRESULT ControlBase::GetMoniker(DWORD assign, DWORD which, IMoniker** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // The moniker belongs to the container, so without a site there is nothing to ask.
    if (!site_) return E_UNEXPECTED;
    return site_->GetMoniker(assign, which, out);
}

HRESULT ControlBase::DoVerb(LONG verb, LPMSG, IOleClientSite* active, LONG, HWND, LPCRECT)
{
    // A container may pass its site only here; it is adopted when none was set.
    if (active && !site_) SetClientSite(active);
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
    // All four activate in place; InPlaceActivate decides from the verb whether to go on to UI
    // activation.
    case OLEIVERB_INPLACEACTIVATE: return InPlaceActivate(verb);
    case OLEIVERB_HIDE:
        // Hiding leaves the control in-place active with its window kept, only invisible.
        UIDeactivate();
        if (window_) ShowWindow(window_, SW_HIDE);
        return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE: return S_OK;
    case OLEIVERB_OPEN:
    case OLEIVERB_PROPERTIES: return E_NOTIMPL;
    // Unknown positive verbs return a success code that flags them as invalid; unknown negative
    // verbs are reported as not implemented.
    default: return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

HRESULT ControlBase::EnumVerbs(IEnumOLEVERB** out)
{
    if (!out) return E_POINTER;
    return OleRegEnumVerbs(clsid_, out);
}

HRESULT ControlBase::GetUserClassID(CLSID* out)
{
    if (!out) return E_POINTER;
    *out = clsid_;
    return S_OK;
}

HRESULT ControlBase::GetUserType(DWORD form, LPOLESTR* out)
{
    if (!out) return E_POINTER;
    return OleRegGetUserType(clsid_, form, out);
}

HRESULT ControlBase::SetExtent(DWORD aspect, SIZEL* size)
{
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    if (size->cx < 0 || size->cy < 0) return E_INVALIDARG;
    // Setting the same size again neither marks the control dirty nor redraws it.
    if (size->cx != extent_.cx || size->cy != extent_.cy) {
        extent_ = *size;
        dirty_ = true;
        FireViewChange();
    }
    return S_OK;
}

HRESULT ControlBase::GetExtent(DWORD aspect, SIZEL* size)
{
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    *size = extent_;
    return S_OK;
}

HRESULT ControlBase::Advise(IAdviseSink* sink, DWORD* cookie)
{
    if (!cookie) return E_POINTER;
    *cookie = 0;
    // The OLE advise holder is made on the first Advise and kept until the destructor.
    if (!adviseHolder_) {
        HRESULT hr = CreateOleAdviseHolder(&adviseHolder_);
        if (FAILED(hr)) return hr;
    }
    return adviseHolder_->Advise(sink, cookie);
}

HRESULT ControlBase::Unadvise(DWORD cookie)
{
    // Before any Advise there is no connection that a cookie could name.
    return adviseHolder_ ? adviseHolder_->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

HRESULT ControlBase::EnumAdvise(IEnumSTATDATA** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    return adviseHolder_ ? adviseHolder_->EnumAdvise(out) : E_FAIL;
}

HRESULT ControlBase::GetMiscStatus(DWORD aspect, DWORD* status)
{
    if (!status) return E_POINTER;
    return OleRegGetMiscStatus(clsid_, aspect, status);
}

// ---- in-place activation, always windowed ----

HRESULT ControlBase::InPlaceActivate(LONG verb)
{
    // In-place activation needs the client site for the in-place site query and for ShowObject.
    if (!site_) return E_UNEXPECTED;
    if (!inPlaceSite_) {
        // The in-place site is obtained once and held until InPlaceDeactivate.
        HRESULT hr = site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlaceSite_));
        if (FAILED(hr) || !inPlaceSite_) {
            inPlaceSite_ = nullptr;
            return E_FAIL;
        }
    }
    if (!inPlaceActive_) {
        HRESULT hr = inPlaceSite_->CanInPlaceActivate();
        // CanInPlaceActivate returning S_FALSE means refusal; it is turned into E_FAIL so callers
        // see a failure.
        if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
        inPlaceActive_ = true;
        inPlaceSite_->OnInPlaceActivate();
    }

    HWND parent = nullptr;
    // The container's window becomes the parent of the control window.
    if (FAILED(inPlaceSite_->GetWindow(&parent)) || !parent) return E_FAIL;
    Ptr<IOleInPlaceFrame> frame;
    Ptr<IOleInPlaceUIWindow> document;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    // When the container gives no context, the rectangles are empty and the window starts at zero
    // size until SetObjectRects is called again.
    if (FAILED(inPlaceSite_->GetWindowContext(frame.Out(), document.Out(), &position, &clip, &frameInfo))) {
        SetRectEmpty(&position);
        clip = position;
    }

    // The window is created once per activation and reused when InPlaceActivate runs again, e.g.
    // from WM_MOUSEACTIVATE.
    if (!window_) {
        if (!g_controlClass.Register(&ControlBase::WindowProc)) return HRESULT_FROM_WIN32(GetLastError());
        // The control pointer goes in as the creation parameter so WindowProc can bind the window
        // to this object at WM_NCCREATE, before CreateWindowExW returns.
        window_ = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, position.left,
                                  position.top, position.right - position.left, position.bottom - position.top, parent,
                                  nullptr, ThisModule().Instance(), this);
        if (!window_) return HRESULT_FROM_WIN32(GetLastError());
    }
    // Sets position, size, clipping region and the HIMETRIC extent in one place, for both new and
    // reused windows.
    SetObjectRects(&position, &clip);
    ShowWindow(window_, SW_SHOWNA);

    // Only PRIMARY and UIACTIVATE go on to UI activation; SHOW and INPLACEACTIVATE stop at
    // in-place activation.
    if ((verb == OLEIVERB_PRIMARY || verb == OLEIVERB_UIACTIVATE) && !uiActive_) {
        uiActive_ = true;
        inPlaceSite_->OnUIActivate();
        if (frame) {
            frame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
            frame->SetBorderSpace(nullptr);
        }
        if (document) {
            document->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
            document->SetBorderSpace(nullptr);
        }
        SetFocus(window_);
    }
    // The container is asked each time to make the object visible, e.g. by scrolling it into view.
    if (site_) site_->ShowObject();
    return S_OK;
}

HRESULT ControlBase::GetWindow(HWND* out)
{
    if (!out) return E_POINTER;
    *out = window_;
    return window_ ? S_OK : E_FAIL;
}

HRESULT ControlBase::InPlaceDeactivate()
{
    // Repeated calls are harmless: nothing happens unless the control is in-place active.
    if (!inPlaceActive_) return S_OK;
    // UI state goes first because UIDeactivate still needs the in-place site, which is released
    // below.
    UIDeactivate();
    inPlaceActive_ = false;
    DestroyControlWindow();
    if (inPlaceSite_) {
        // The member is cleared before the site is told, so re-entrant calls find the control
        // already deactivated.
        IOleInPlaceSite* site = inPlaceSite_;
        inPlaceSite_ = nullptr;
        site->OnInPlaceDeactivate();
        site->Release();
    }
    return S_OK;
}

HRESULT ControlBase::UIDeactivate()
{
    if (!uiActive_) return S_OK;
    uiActive_ = false;
    if (inPlaceSite_) {
        Ptr<IOleInPlaceFrame> frame;
        Ptr<IOleInPlaceUIWindow> document;
        RECT position{}, clip{};
        OLEINPLACEFRAMEINFO frameInfo{};
        frameInfo.cb = sizeof frameInfo;
        // The frame and document are fetched again because they are not kept between activation
        // and deactivation.
        if (SUCCEEDED(inPlaceSite_->GetWindowContext(frame.Out(), document.Out(), &position, &clip, &frameInfo))) {
            if (document) document->SetActiveObject(nullptr, nullptr);
            if (frame) frame->SetActiveObject(nullptr, nullptr);
        }
        // FALSE: the control does not ask the container to restore undo state.
        inPlaceSite_->OnUIDeactivate(FALSE);
    }
    return S_OK;
}

HRESULT ControlBase::SetObjectRects(LPCRECT position, LPCRECT clip)
{
    if (!position) return E_POINTER;
    // The new pixel size also updates the persisted extent in HIMETRIC, e.g. 100 pixels wide at 96
    // dpi gives 2646.
    const int ppx = ScreenPixelsPerInch(LOGPIXELSX), ppy = ScreenPixelsPerInch(LOGPIXELSY);
    const long width = position->right - position->left, height = position->bottom - position->top;
    // A negative width or height leaves the extent as it was.
    if (width >= 0 && height >= 0) {
        SIZEL size{PixelsToHimetric(width, ppx), PixelsToHimetric(height, ppy)};
        if (size.cx != extent_.cx || size.cy != extent_.cy) {
            extent_ = size;
            dirty_ = true;
        }
    }
    if (!window_) return S_OK;
    // Coordinates are in the parent's client space, as the container supplied them.
    SetWindowPos(window_, nullptr, position->left, position->top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Show only the part inside the clip rectangle (in the window's own coordinates).
    RECT visible;
    // Example: position (10,10,110,60) and clip (0,0,60,100) overlap in (10,10,60,60), shifted to
    // the window-relative region (0,0,50,50).
    if (clip && IntersectRect(&visible, position, clip) && !EqualRect(&visible, position)) {
        OffsetRect(&visible, -position->left, -position->top);
        SetWindowRgn(window_, CreateRectRgnIndirect(&visible), TRUE);
    } else if (clip && !IntersectRect(&visible, position, clip)) {
        // No overlap at all: an empty region hides the whole window.
        SetWindowRgn(window_, CreateRectRgn(0, 0, 0, 0), TRUE);
    } else {
        // Fully inside the clip rectangle, or no clip given: no region, the whole window shows.
        SetWindowRgn(window_, nullptr, TRUE);
    }
    return S_OK;
}

void ControlBase::DestroyControlWindow()
{
    if (!window_) return;
    HWND w = window_;
    // Detaching before DestroyWindow makes WindowProc send WM_DESTROY and WM_NCDESTROY straight to
    // DefWindowProcW.
    SetWindowLongPtrW(w, GWLP_USERDATA, 0);
    window_ = nullptr;
    DestroyWindow(w);
}

// ---- IViewObject2 ----

HRESULT ControlBase::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                          BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR)
{
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc) return E_INVALIDARG;
    RECT r{};
    // The container's bounds (in the DC's units) take precedence; without them the window's client
    // area is used.
    if (bounds) {
        r = RECT{bounds->left, bounds->top, bounds->right, bounds->bottom};
    } else if (window_) {
        GetClientRect(window_, &r);
    } else {
        return E_INVALIDARG;
    }
    // The drawing itself is OnDraw's, shared with WM_PAINT.
    return OnDraw(dc, r);
}

HRESULT ControlBase::DrawPlaceholder(HDC dc, const RECT& bounds, const char* text)
{
    // Uses whatever pen and brush are selected into dc; text must be null-terminated.
    Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    // The text is centred horizontally with its baseline at the vertical middle: bounds
    // (0,0,100,40) puts it at (50,20).
    TextOutA(dc, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2, text,
             static_cast<int>(strlen(text)));
    return S_OK;
}

HRESULT ControlBase::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink)
{
    // AddRef before Release, as in SetClientSite, so re-registering the same sink is harmless; a
    // null sink just drops the current one.
    if (sink) sink->AddRef();
    if (viewSink_) viewSink_->Release();
    viewSink_ = sink;
    viewAspects_ = aspects;
    viewFlags_ = flags;
    return S_OK;
}

HRESULT ControlBase::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink)
{
    // Each out parameter is optional; a null one is skipped.
    if (aspects) *aspects = viewAspects_;
    if (flags) *flags = viewFlags_;
    if (sink) {
        *sink = viewSink_;
        if (viewSink_) viewSink_->AddRef();
    }
    return S_OK;
}

HRESULT ControlBase::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) { return GetExtent(aspect, size); }

// ---- IOleControl and the ambient properties ----

HRESULT ControlBase::GetControlInfo(CONTROLINFO* info)
{
    if (!info) return E_POINTER;
    // The control reports no mnemonics, so containers route no accelerators to it.
    if (info->cb < sizeof(CONTROLINFO)) return E_INVALIDARG;
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

HRESULT ControlBase::OnAmbientPropertyChange(DISPID)
{
    ReadAmbients();
    FireViewChange();
    return S_OK;
}

HRESULT ControlBase::FreezeEvents(BOOL freeze)
{
    // A nesting count: each freeze adds one and each unfreeze removes one but never goes below
    // zero, so two freezes followed by three unfreezes leave 0.
    frozenEvents_ += freeze ? 1 : (frozenEvents_ > 0 ? -1 : 0);
    return S_OK;
}

bool ControlBase::Ambient(DISPID id, VARIANT* out)
{
    VariantInit(out);
    if (!site_) return false;
    Ptr<IDispatch> ambient;
    // Ambient properties are read through the site's IDispatch; a site without one has no
    // ambients.
    if (FAILED(site_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(ambient.Out()))) || !ambient) return false;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // A property get with no arguments; on failure the variant is cleared and false returned, so
    // callers never see a half-filled result.
    HRESULT hr = ambient->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, out, nullptr, nullptr);
    if (FAILED(hr)) {
        VariantClear(out);
        return false;
    }
    return true;
}

// A site without ambient properties leaves the default: the system's window colour.
void ControlBase::ReadAmbients()
{
    VARIANT v;
    // Once QuickActivate has supplied the container's colour, ambient changes no longer replace it
    // until SetClientSite is called again.
    if (!backFromContainer_) {
        backColour_ = GetSysColor(COLOR_WINDOW);
        // The ambient is converted to VT_I4 in place before being read as an OLE_COLOR.
        if (Ambient(DISPID_AMBIENT_BACKCOLOR, &v) && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_I4))) {
            COLORREF c;
            // OleTranslateColor turns system-colour OLE_COLORs into real RGB values; a value it
            // rejects keeps the system window colour.
            if (SUCCEEDED(OleTranslateColor(static_cast<OLE_COLOR>(V_I4(&v)), nullptr, &c))) backColour_ = c;
        }
        VariantClear(&v);
    }
}

// ---- persistence ----

std::vector<ControlBase::PersistedLong> ControlBase::Persisted()
{
    // The extent is copied into plain fields so it can be listed by pointer with the other
    // properties; the Load methods copy them back afterwards.
    extentX_ = extent_.cx;
    extentY_ = extent_.cy;
    // The order here is the order Save writes; the pointers stay valid as long as the control
    // lives.
    return {{L"_cx", &extentX_},
            {L"_cy", &extentY_},
            {L"BorderColor", reinterpret_cast<long*>(&borderColor_)},
            {L"BorderStyle", &borderStyle_}};
}

HRESULT ControlBase::GetClassID(CLSID* out)
{
    if (!out) return E_POINTER;
    *out = clsid_;
    return S_OK;
}

HRESULT ControlBase::InitNew()
{
    dirty_ = false;
    return S_OK;
}

// Stream layout: version, count, then per property its name length in characters, the
// name (UTF-16, no terminator) and its 32-bit value. Unknown names are skipped.
HRESULT ControlBase::Load(LPSTREAM stream)
{
    if (!stream) return E_POINTER;
    DWORD version = 0, count = 0;
    HRESULT hr = ReadExact(stream, &version, sizeof version);
    if (FAILED(hr)) return hr;
    // A different version is refused outright rather than read with the wrong layout.
    if (version != kStreamVersion) return E_FAIL;
    if (FAILED(hr = ReadExact(stream, &count, sizeof count))) return hr;
    // Limits the loop below to at most 256 entries.
    if (count > kMaxStreamProperties) return E_FAIL;
    std::vector<PersistedLong> known = Persisted();
    for (DWORD i = 0; i < count; ++i) {
        DWORD length = 0;
        if (FAILED(hr = ReadExact(stream, &length, sizeof length))) return hr;
        if (length > kMaxNameLength) return E_FAIL;
        // Zero-filled with one spare slot, so a name of up to 256 characters read without a
        // terminator is still terminated.
        wchar_t name[kMaxNameLength + 1] = {};
        LONG value = 0;
        if (FAILED(hr = ReadExact(stream, name, length * sizeof(wchar_t)))) return hr;
        if (FAILED(hr = ReadExact(stream, &value, sizeof value))) return hr;
        // Names are compared exactly; a name that appears twice keeps the later value, and a
        // missing one keeps the current value.
        for (const PersistedLong& p : known)
            if (wcscmp(p.name, name) == 0) *p.value = value;
    }
    // Since Persisted copied the current extent into these fields, a stream without _cx or _cy
    // leaves the extent unchanged.
    extent_.cx = extentX_;
    extent_.cy = extentY_;
    dirty_ = false;
    FireViewChange();
    return S_OK;
}

HRESULT ControlBase::Save(LPSTREAM stream, BOOL clearDirty)
{
    if (!stream) return E_POINTER;
    std::vector<PersistedLong> props = Persisted();
    const DWORD version = kStreamVersion, count = static_cast<DWORD>(props.size());
    HRESULT hr = WriteExact(stream, &version, sizeof version);
    if (SUCCEEDED(hr)) hr = WriteExact(stream, &count, sizeof count);
    // Writing stops at the first failed write, and that error is returned.
    for (const PersistedLong& p : props) {
        if (FAILED(hr)) break;
        const DWORD length = static_cast<DWORD>(wcslen(p.name));
        const LONG value = *p.value;
        hr = WriteExact(stream, &length, sizeof length);
        if (SUCCEEDED(hr)) hr = WriteExact(stream, p.name, length * sizeof(wchar_t));
        if (SUCCEEDED(hr)) hr = WriteExact(stream, &value, sizeof value);
    }
    // The dirty flag is cleared only after a complete, successful write and only if the caller
    // asks.
    if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
    return hr;
}

HRESULT ControlBase::GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size) return E_POINTER;
    // Header plus each entry: for the four properties, 8 + (4+6+4) + (4+6+4) + (4+22+4) + (4+22+4)
    // = 96 bytes with 2-byte wchar_t.
    ULONGLONG n = 2 * sizeof(DWORD);
    for (const PersistedLong& p : Persisted()) n += sizeof(DWORD) + wcslen(p.name) * sizeof(wchar_t) + sizeof(LONG);
    size->QuadPart = n;
    return S_OK;
}

HRESULT ControlBase::Load(IStorage* storage)
{
    if (!storage) return E_POINTER;
    Ptr<IStream> stream;
    // The storage form is the stream format inside a sub-stream named "Contents".
    HRESULT hr = storage->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Out());
    if (FAILED(hr)) return hr;
    return Load(stream.Get());
}

HRESULT ControlBase::Save(IStorage* storage, BOOL)
{
    if (!storage) return E_POINTER;
    Ptr<IStream> stream;
    HRESULT hr =
        storage->CreateStream(L"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Out());
    if (FAILED(hr)) return hr;
    // Saving to storage always clears the dirty flag.
    return Save(stream.Get(), TRUE);
}

HRESULT ControlBase::Load(IPropertyBag* bag, IErrorLog* log)
{
    if (!bag) return E_POINTER;
    for (const PersistedLong& p : Persisted()) {
        VARIANT v;
        VariantInit(&v);
        // VT_I4 tells the bag the wanted type; whatever it returns is converted, and a missing or
        // unconvertible property keeps its value.
        V_VT(&v) = VT_I4;
        if (SUCCEEDED(bag->Read(p.name, &v, log)) && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_I4)))
            *p.value = V_I4(&v);
        VariantClear(&v);
    }
    extent_.cx = extentX_;
    extent_.cy = extentY_;
    dirty_ = false;
    FireViewChange();
    return S_OK;
}

HRESULT ControlBase::Save(IPropertyBag* bag, BOOL clearDirty, BOOL)
{
    if (!bag) return E_POINTER;
    for (const PersistedLong& p : Persisted()) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_I4;
        V_I4(&v) = *p.value;
        HRESULT hr = bag->Write(p.name, &v);
        if (FAILED(hr)) return hr;
    }
    // A failed Write returns early above, so the dirty flag stays set.
    if (clearDirty) dirty_ = false;
    return S_OK;
}

// ---- IQuickActivate ----

// Both structures have grown over time: each must hold every field that is read or
// written (the container's colorBack; the control's cookies), and both are checked before
// either is touched.
HRESULT ControlBase::QuickActivate(QACONTAINER* container, QACONTROL* control)
{
    if (!container || !control) return E_POINTER;
    // Only the leading fields up to pFont and dwPointerActivationPolicy are required, so older,
    // shorter structures are still accepted.
    if (container->cbSize < offsetof(QACONTAINER, pFont) ||
        control->cbSize < offsetof(QACONTROL, dwPointerActivationPolicy))
        return E_INVALIDARG;
    // Also resets backFromContainer_ and reads ambients, which the colour below then overrides.
    SetClientSite(container->pClientSite);
    if (container->pAdviseSink) SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
    // The container hands over its background colour here, for a site without ambients.
    COLORREF c;
    // colorBack wins over the ambient back colour read just above, and later ambient changes leave
    // it in place.
    if (SUCCEEDED(OleTranslateColor(container->colorBack, nullptr, &c))) {
        backColour_ = c;
        backFromContainer_ = true;
    }
    // The container's sink of the control's events; a sink that cannot connect leaves the
    // cookie 0 and the control still activates.
    DWORD cookie = 0;
    // The event sink joins the control's connection point; its cookie lets the container
    // disconnect later.
    if (container->pUnkEventSink && FAILED(events_.Advise(container->pUnkEventSink, &cookie))) cookie = 0;
    DWORD misc = 0;
    GetMiscStatus(DVASPECT_CONTENT, &misc);
    control->dwMiscStatus = misc;
    control->dwViewStatus = 0;
    control->dwEventCookie = cookie;
    control->dwPropNotifyCookie = 0;
    // The last field exists only in full-size structures, so it is written only when cbSize covers
    // it.
    if (control->cbSize >= sizeof(QACONTROL)) control->dwPointerActivationPolicy = 0;
    return S_OK;
}

// ---- stock properties ----

HRESULT ControlBase::GetWindowHandle(long* out) const
{
    if (!out) return E_POINTER;
    *out = static_cast<long>(reinterpret_cast<LONG_PTR>(window_));
    return S_OK;
}

void ControlBase::FireViewChange()
{
    // With a window, invalidating with erase leads to WM_ERASEBKGND and WM_PAINT; without one, the
    // view sink is told, -1 meaning all of the content.
    if (window_)
        InvalidateRect(window_, nullptr, TRUE);
    else if (viewSink_)
        viewSink_->OnViewChange(DVASPECT_CONTENT, -1);
}

// ---- the control window ----

LRESULT ControlBase::OnReflected(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled)
{
    // The default handles nothing, so HandleMessage falls back to DefWindowProcW.
    handled = false;
    return DefWindowProcW(window_, msg, wparam, lparam);
}

// A reflected message is OCM__BASE plus the original notification code.
bool ControlBase::IsReflection(UINT msg) { return msg >= OCM__BASE && IsReflectable(msg - OCM__BASE); }

LRESULT CALLBACK ControlBase::WindowProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam)
{
    // Binds the window to its control on the first message it receives, so even creation messages
    // reach HandleMessage with window_ set.
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* control = static_cast<ControlBase*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        control->window_ = window;
    }
    // Messages before binding or after DestroyControlWindow find 0 here and go to DefWindowProcW.
    auto* control = reinterpret_cast<ControlBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!control) return DefWindowProcW(window, msg, wparam, lparam);
    return control->HandleMessage(msg, wparam, lparam);
}

LRESULT ControlBase::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam)
{
    // The whole reflected range goes to OnReflected, whether it came from IsReflectable's list or
    // not.
    if (msg >= OCM__BASE && msg <= OCM__BASE + WM_USER - 1) {
        bool handled = false;
        LRESULT r = OnReflected(msg, wparam, lparam, handled);
        return handled ? r : DefWindowProcW(window_, msg, wparam, lparam);
    }
    if (IsReflectable(msg)) {
        HWND child = NotifyingChild(msg, wparam, lparam, window_);
        // Only a live, direct child of this window gets its notification reflected; the child's
        // answer is returned to the original sender.
        if (child && IsWindow(child) && GetParent(child) == window_)
            return SendMessageW(child, OCM__BASE + msg, wparam, lparam);
        return DefWindowProcW(window_, msg, wparam, lparam);
    }
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        if (dc) {
            RECT client;
            GetClientRect(window_, &client);
            OnDraw(dc, client);
        }
        EndPaint(window_, &ps);
        return 0;
    }
    // The container's back colour fills the client area; returning 1 tells the system the
    // background is erased.
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window_, &client);
        HBRUSH brush = CreateSolidBrush(backColour_);
        FillRect(reinterpret_cast<HDC>(wparam), &client, brush);
        DeleteObject(brush);
        return 1;
    }
    case WM_MOUSEACTIVATE:
        // A click on an in-place-active control makes it UI-active; DefWindowProcW still supplies
        // the activation result.
        if (inPlaceActive_ && !uiActive_) InPlaceActivate(OLEIVERB_UIACTIVATE);
        break;
    // WM_NCDESTROY is the window's last message: the binding is dropped so nothing later uses the
    // freed handle.
    case WM_NCDESTROY:
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        window_ = nullptr;
        return 0;
    default: break;
    }
    return DefWindowProcW(window_, msg, wparam, lparam);
}

} // namespace zyk::com
