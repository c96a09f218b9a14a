/*
 * Gives test programs helpers for driving in-process COM servers and checking their effects. Error
 * information is read and cleared with TakeError, and late-bound calls build DISPPARAMS from the
 * Var* makers. It can also check registry keys, capture debug output, read screen pixels through
 * DirectDraw, and run a copy of the program under another file name with Wine settings. The checks
 * report through gtest, and a watcher thread ends the process when a call hangs. DebugCapture's
 * vectored handler and its object share a single global, guarded by one mutex.
 */
#include "testkit.h"
#include <mutex>

namespace testkit {

ErrorRecord TakeError()
{
    // GetErrorInfo hands over the thread's error object and clears it, so each error can be taken
    // once; when there is none (S_FALSE, null), present stays false and the other fields keep
    // their defaults.
    ErrorRecord r;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return r;
    r.present = true;
    BSTR s = nullptr;
    // Each string is copied into the record and then freed; SysFreeString of null does nothing, so
    // a getter that fails or gives no string is harmless.
    if (SUCCEEDED(info->GetDescription(&s)) && s) r.description = s;
    SysFreeString(s);
    s = nullptr;
    if (SUCCEEDED(info->GetSource(&s)) && s) r.source = s;
    SysFreeString(s);
    s = nullptr;
    if (SUCCEEDED(info->GetHelpFile(&s)) && s) r.helpFile = s;
    SysFreeString(s);
    info->GetGUID(&r.guid);
    info->GetHelpContext(&r.helpContext);
    // Releases the reference that GetErrorInfo handed over.
    info->Release();
    return r;
}

void ClearError() { SetErrorInfo(0, nullptr); }

std::wstring Widen(const std::string& s)
{
    // Zero length is returned early because MultiByteToWideChar fails on an empty input. The
    // explicit length means no terminator is counted, so the first call gives the exact character
    // count for the second.
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string Narrow(const std::wstring& w)
{
    if (w.empty()) return {};
    // Same two-pass sizing as Widen, in the ANSI code page.
    int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring SystemText(HRESULT hr)
{
    char* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function allocates the text and stores its address
    // through the buffer argument, hence the cast of &text; the text is copied untrimmed and freed
    // with LocalFree.
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
        static_cast<DWORD>(hr), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0, nullptr);
    // An unknown code gives n == 0 and so an empty string.
    std::string s = n && text ? std::string(text, n) : std::string();
    if (text) LocalFree(text);
    return Widen(s);
}

HRESULT CreateByProgId(const wchar_t* progId, REFIID iid, void** out)
{
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}

namespace {

HRESULT Invoke(IDispatch* d, const wchar_t* name, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep)
{
    // Looks the member up by name first; an unknown name returns the lookup failure without
    // invoking.
    DISPID id;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    HRESULT hr = d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    EXCEPINFO local{};
    UINT argErr = 0;
    VARIANT ignored;
    VariantInit(&ignored);
    hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, params, result ? result : &ignored, excep ? excep : &local,
                   &argErr);
    if (!result) VariantClear(&ignored);
    if (!excep) FreeExcepInfo(local);
    return hr;
}

} // namespace

void FreeExcepInfo(EXCEPINFO& e)
{
    SysFreeString(e.bstrDescription);
    SysFreeString(e.bstrSource);
    SysFreeString(e.bstrHelpFile);
    // Zeroing after the frees lets the same EXCEPINFO be reused or freed again without a double
    // free.
    e = EXCEPINFO{};
}

HRESULT DispGet(IDispatch* d, const wchar_t* name, VARIANT* result, EXCEPINFO* excep)
{
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    return Invoke(d, name, DISPATCH_PROPERTYGET, &params, result, excep);
}

HRESULT DispPut(IDispatch* d, const wchar_t* name, const VARIANT& value, EXCEPINFO* excep)
{
    // A bitwise copy of the caller's VARIANT, since rgvarg is non-const; Invoke does not free
    // arguments, so the caller still owns and clears value.
    VARIANT arg = value;
    // A property put must name its single argument DISPID_PROPERTYPUT, or IDispatch
    // implementations reject it.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&arg, &named, 1, 1};
    return Invoke(d, name, DISPATCH_PROPERTYPUT, &params, nullptr, excep);
}

HRESULT DispCall(IDispatch* d, const wchar_t* name, std::vector<VARIANT> args, VARIANT* result, EXCEPINFO* excep,
                 WORD flags)
{
    // DISPPARAMS wants arguments last-first: args {a, b, c} go in as rgvarg {c, b, a}. The vector
    // is taken by value, so the VARIANTs themselves are neither copied deeply nor cleared here.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return Invoke(d, name, flags, &params, result, excep);
}

namespace {

// An empty VARIANT of the type given, for the Var* makers to fill.
VARIANT Typed(VARTYPE type)
{
    // VariantInit leaves VT_EMPTY; the type is then overwritten and the maker fills the matching
    // union member.
    VARIANT r;
    VariantInit(&r);
    V_VT(&r) = type;
    return r;
}

} // namespace

VARIANT VarI4(long v)
{
    VARIANT r = Typed(VT_I4);
    V_I4(&r) = v;
    return r;
}
VARIANT VarI2(short v)
{
    VARIANT r = Typed(VT_I2);
    V_I2(&r) = v;
    return r;
}
VARIANT VarR4(float v)
{
    VARIANT r = Typed(VT_R4);
    V_R4(&r) = v;
    return r;
}
VARIANT VarR8(double v)
{
    VARIANT r = Typed(VT_R8);
    V_R8(&r) = v;
    return r;
}
VARIANT VarBool(bool v)
{
    VARIANT r = Typed(VT_BOOL);
    // VT_BOOL takes VARIANT_TRUE (-1), not 1, for true.
    V_BOOL(&r) = v ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}
VARIANT VarBstr(const wchar_t* s)
{
    VARIANT r = Typed(VT_BSTR);
    // The string is allocated here and belongs to the VARIANT.
    V_BSTR(&r) = SysAllocString(s);
    return r;
}

bool KeyExists(HKEY root, const std::wstring& path)
{
    HKEY key;
    // Opens for reading, so a key that exists but cannot be opened for reading also gives false.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool ReadString(HKEY root, const std::wstring& path, const wchar_t* name, std::wstring& out)
{
    HKEY key;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    wchar_t buffer[1024] = {};
    // One wchar_t is kept out of the size given to the query, so a value that fills the rest still
    // ends in the zero the buffer was initialised with. A longer value fails with ERROR_MORE_DATA
    // and gives false.
    DWORD size = sizeof buffer - sizeof(wchar_t), type = 0;
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    // Only REG_SZ and REG_EXPAND_SZ count; an expandable value is returned unexpanded.
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    out = buffer;
    return true;
}

namespace {

std::mutex g_captureLock;
// Set only while a DebugCapture lives; the handler checks it under g_captureLock and stores
// nothing when it is null.
std::vector<std::string>* g_captured = nullptr;

LONG CALLBACK CaptureHandler(EXCEPTION_POINTERS* e)
{
    // OutputDebugStringA raises DBG_PRINTEXCEPTION_C with the length (terminator included) in
    // ExceptionInformation[0] and the text in [1].
    if (e->ExceptionRecord->ExceptionCode == DBG_PRINTEXCEPTION_C && e->ExceptionRecord->NumberParameters >= 2) {
        std::lock_guard<std::mutex> lock(g_captureLock);
        if (g_captured) {
            const char* text = reinterpret_cast<const char*>(e->ExceptionRecord->ExceptionInformation[1]);
            size_t n = static_cast<size_t>(e->ExceptionRecord->ExceptionInformation[0]);
            // A trailing zero is dropped: "hi" arrives as n = 3 with text[2] == 0 and is stored as
            // the two characters "hi".
            if (text) g_captured->emplace_back(text, n && text[n - 1] == 0 ? n - 1 : n);
        }
    }
    // Continuing the search lets the debugger or the system's own handling still see the output.
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

DebugCapture::DebugCapture()
{
    {
        std::lock_guard<std::mutex> lock(g_captureLock);
        // The vector exists before the handler is added, so no captured line is lost to a null
        // pointer.
        g_captured = new std::vector<std::string>();
    }
    // First place in the handler chain, so the capture runs before other vectored handlers.
    handler_ = AddVectoredExceptionHandler(1, CaptureHandler);
}

DebugCapture::~DebugCapture()
{
    // The handler is removed before the vector is deleted, and the delete happens under the lock,
    // so a handler running on another thread cannot write into freed memory.
    RemoveVectoredExceptionHandler(handler_);
    std::lock_guard<std::mutex> lock(g_captureLock);
    delete g_captured;
    g_captured = nullptr;
}

std::vector<std::string> DebugCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(g_captureLock);
    // Returns a copy taken under the lock, so callers can iterate while other threads keep
    // writing.
    return *g_captured;
}

bool DebugCapture::Contains(const std::string& text) const
{
    // Matches a substring of any captured line, not a whole line.
    for (const std::string& line : Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::wstring GuidText(const GUID& g)
{
    wchar_t text[64] = {};
    // The braced text form needs 39 characters with its terminator, which fits in 64.
    StringFromGUID2(g, text, 64);
    return text;
}

bool EndsWith(const std::wstring& s, const std::wstring& tail)
{
    // The size test comes first so the unsigned s.size() - tail.size() cannot wrap.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace testkit

#include <ddraw.h>

namespace testkit {

HWND CreateTestWindow(int width, int height, const char* title)
{
    // A function-local static, so the window class is registered once per process, on first use.
    static ATOM atom = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ZykTestWindow";
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        return RegisterClassA(&wc);
    }();
    (void)atom;
    RECT r{0, 0, width, height};
    // Turns the wanted client size into the outer size: the frame and caption are added, so a 640
    // x 480 client area gets a larger window.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND w = CreateWindowExA(0, "ZykTestWindow", title, WS_OVERLAPPEDWINDOW, 40, 40, r.right - r.left, r.bottom - r.top,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    // Handles the show and paint messages at once, so the window is on screen before the caller
    // draws or reads.
    PumpMessages();
    return w;
}

void PumpMessages()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

bool ReadScreenPixel(HWND window, int x, int y, Rgb& out)
{
    IDirectDraw7* dd = nullptr;
    // Taken from the library at run time: a test program may run where ddraw.dll is off.
    using CreateEx = HRESULT(WINAPI*)(GUID*, void**, REFIID, IUnknown*);
    HMODULE ddraw = LoadLibraryA("ddraw.dll");
    auto createEx =
        ddraw ? reinterpret_cast<CreateEx>(reinterpret_cast<void*>(GetProcAddress(ddraw, "DirectDrawCreateEx")))
              : nullptr;
    if (!createEx || FAILED(createEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr))) return false;
    bool ok = false;
    // DDSCL_NORMAL with no window is enough for reading the primary surface; it needs no exclusive
    // mode.
    if (SUCCEEDED(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL))) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        IDirectDrawSurface7* primary = nullptr;
        if (SUCCEEDED(dd->CreateSurface(&desc, &primary, nullptr))) {
            POINT p{x, y};
            // The primary surface covers the whole screen, so the client point is turned into
            // screen coordinates before indexing.
            ClientToScreen(window, &p);
            DDSURFACEDESC2 lock{};
            lock.dwSize = sizeof lock;
            // A null rectangle locks the whole surface; DDLOCK_WAIT waits while it is busy instead
            // of failing.
            if (SUCCEEDED(primary->Lock(nullptr, &lock, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) {
                const DDPIXELFORMAT& pf = lock.ddpfPixelFormat;
                // Rows are lPitch bytes apart, which may be wider than width times bytes per
                // pixel.
                const BYTE* row = static_cast<const BYTE*>(lock.lpSurface) + p.y * lock.lPitch;
                DWORD pixel = 0;
                if (pf.dwRGBBitCount == 32)
                    pixel = reinterpret_cast<const DWORD*>(row)[p.x];
                else if (pf.dwRGBBitCount == 16)
                    pixel = reinterpret_cast<const WORD*>(row)[p.x];
                // Scales a channel to 0..255 from its mask. For 565 red, mask 0xF800 gives shift
                // 11 and max 31, so field value 31 gives 31 * 255 / 31 = 255; for 32-bit red, mask
                // 0x00FF0000 gives shift 16 and max 255.
                auto channel = [&](DWORD mask) {
                    if (!mask) return 0;
                    int shift = 0;
                    while (!((mask >> shift) & 1)) ++shift;
                    DWORD max = mask >> shift;
                    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
                };
                out.r = channel(pf.dwRBitMask);
                out.g = channel(pf.dwGBitMask);
                out.b = channel(pf.dwBBitMask);
                // Only 16- and 32-bit formats count as read; for other depths pixel stays 0 and
                // the result is false.
                ok = pf.dwRGBBitCount == 32 || pf.dwRGBBitCount == 16;
                primary->Unlock(nullptr);
            }
            primary->Release();
        }
    }
    dd->Release();
    return ok;
}

::testing::AssertionResult ScreenShows(HWND window, int x, int y, Rgb expected, const std::function<void()>& present,
                                       int tolerance, DWORD limitMs)
{
    // Accepts each channel within plus or minus tolerance: expected 128 with tolerance 1 accepts
    // 127 to 129.
    auto close = [tolerance](int a, int b) { return a >= b - tolerance && a <= b + tolerance; };
    Rgb seen;
    int reads = 0;
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        bool read = ReadScreenPixel(window, x, y, seen);
        ++reads;
        if (read && close(seen.r, expected.r) && close(seen.g, expected.g) && close(seen.b, expected.b))
            return ::testing::AssertionSuccess();
        // The unsigned tick difference stays right across a GetTickCount wrap.
        if (GetTickCount() - start >= limitMs) break;
        Sleep(10);
        // The first read comes before any present, so a frame already shown can pass at once;
        // later frames are presented again between reads.
        if (present) present();
    }
    return ::testing::AssertionFailure() << "the screen at client (" << x << ", " << y << ") showed (" << seen.r << ", "
                                         << seen.g << ", " << seen.b << ") in " << reads << " reads over " << limitMs
                                         << " ms, not (" << expected.r << ", " << expected.g << ", " << expected.b
                                         << ")";
}

} // namespace testkit

#include <cstdio>

namespace testkit {

std::string TempPath(const char* name)
{
    char path[MAX_PATH] = {};
    // GetTempPathA's result ends in a backslash, so name is appended directly.
    GetTempPathA(MAX_PATH, path);
    return std::string(path) + name;
}

std::string ProcessFolder(const char* prefix)
{
    // For prefix "zyk" in process 1234 this is the temporary folder followed by "zyk1234\".
    const std::string dir = TempPath((std::string(prefix) + std::to_string(GetCurrentProcessId()) + "\\").c_str());
    // An existing folder makes CreateDirectoryA fail; that is ignored, which makes repeated calls
    // give the same folder.
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

std::string ReadAll(const std::string& path)
{
    std::string s;
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        fclose(f);
    }
    return s;
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // Open failures and short writes are not reported.
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

} // namespace testkit

namespace testkit {

void ExpectError(const wchar_t* source, REFIID iid, const std::wstring& description)
{
    auto e = TakeError();
    // ASSERT_TRUE returns only from ExpectError, so the remaining checks are skipped, not the rest
    // of the test.
    ASSERT_TRUE(e.present);
    EXPECT_EQ(e.description, description);
    EXPECT_EQ(e.source, source);
    EXPECT_TRUE(IsEqualGUID(e.guid, iid));
}

void ExpectReleasedAt(const char* file, int line, IUnknown* object, ULONG expected)
{
    if (!object) {
        ADD_FAILURE_AT(file, line) << "there is no reference to release";
        return;
    }
    // Release's return is the count left after it; 0 means the object lost its last reference.
    const ULONG left = object->Release();
    if (left != expected) ADD_FAILURE_AT(file, line) << "Release left " << left << " references, not " << expected;
}

} // namespace testkit

namespace testkit {

long RunCopy(const std::string& program, const std::string& filter, const char* marker, const std::string& value,
             const std::vector<ProgramSetting>& settings)
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // Wine looks up AppDefaults by the executable's file name, so the program itself is copied
    // under that name for its settings to apply.
    const std::string copy = TempPath(program.c_str());
    if (!CopyFileA(self, copy.c_str(), FALSE)) return -1;
    const std::string appKey = "Software\\Wine\\AppDefaults\\" + program;
    for (const ProgramSetting& s : settings) {
        // An empty subkey puts the value straight in the program's key.
        const std::string key = *s.subkey ? appKey + "\\" + s.subkey : appKey;
        HKEY k = nullptr;
        if (RegCreateKeyA(HKEY_CURRENT_USER, key.c_str(), &k) != ERROR_SUCCESS) continue;
        RegSetValueExA(k, s.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(s.value),
                       static_cast<DWORD>(strlen(s.value) + 1));
        RegCloseKey(k);
    }
    // The child inherits this process's environment (the environment argument is null), so the
    // marker is set here just around CreateProcessA and removed after.
    SetEnvironmentVariableA(marker, value.c_str());
    std::string command = "\"" + copy + "\" --gtest_filter=" + filter;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessA may write to its command line, so a writable buffer is passed.
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableA(marker, nullptr);
    DWORD code = 1;
    if (started) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // RegDeleteKeyA does not delete a key that has subkeys, so the subkeys go first, then the
    // program's key.
    for (const ProgramSetting& s : settings)
        if (*s.subkey) RegDeleteKeyA(HKEY_CURRENT_USER, (appKey + "\\" + s.subkey).c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, appKey.c_str());
    DeleteFileA(copy.c_str());
    // A failed copy or start gives -1; otherwise the child's exit code.
    return started ? static_cast<long>(code) : -1;
}

} // namespace testkit

namespace testkit {

void ExpectRegistered(const wchar_t* module, const wchar_t* libId, const std::vector<RegisteredClass>& classes)
{
    // A missing key or value fails the first check and compares an empty string in the second,
    // naming the key either way.
    auto expectValue = [](const std::wstring& key, const wchar_t* name, const std::wstring& expected) {
        std::wstring value;
        EXPECT_TRUE(ReadString(HKEY_CLASSES_ROOT, key, name, value)) << Narrow(key);
        EXPECT_EQ(value, expected) << Narrow(key) << (name ? " " + Narrow(name) : std::string());
    };
    for (const RegisteredClass& c : classes) {
        SCOPED_TRACE(Narrow(c.name));
        const std::wstring id = GuidText(*c.clsid), plain = std::wstring(c.progWord) + L"." + c.name,
                           versioned = plain + L".1", label = std::wstring(c.name) + L" Class", cls = L"CLSID\\" + id;
        // The versioned and plain ProgIDs carry the same label and CLSID and must both resolve to
        // the class.
        for (const std::wstring& progId : {versioned, plain}) {
            expectValue(progId, nullptr, label);
            expectValue(progId + L"\\CLSID", nullptr, id);
            CLSID resolved{};
            EXPECT_EQ(CLSIDFromProgID(progId.c_str(), &resolved), S_OK) << Narrow(progId);
            EXPECT_TRUE(IsEqualGUID(resolved, *c.clsid)) << Narrow(progId);
        }
        expectValue(plain + L"\\CurVer", nullptr, versioned);
        expectValue(cls, nullptr, label);
        expectValue(cls + L"\\ProgID", nullptr, versioned);
        expectValue(cls + L"\\VersionIndependentProgID", nullptr, plain);
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, cls + L"\\Programmable"));
        std::wstring server;
        EXPECT_TRUE(ReadString(HKEY_CLASSES_ROOT, cls + L"\\InprocServer32", nullptr, server));
        EXPECT_TRUE(EndsWith(server, std::wstring(L"\\") + module)) << Narrow(server);
        expectValue(cls + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
        expectValue(cls + L"\\TypeLib", nullptr, libId);

        // A nonzero toolbox bitmap marks a control, and only controls have Control and Insertable
        // keys.
        const bool control = c.toolboxBitmap != 0;
        EXPECT_EQ(KeyExists(HKEY_CLASSES_ROOT, cls + L"\\Control"), control);
        EXPECT_EQ(KeyExists(HKEY_CLASSES_ROOT, cls + L"\\Insertable"), control);
        if (!control) continue;
        expectValue(cls + L"\\ToolboxBitmap32", nullptr, server + L", " + std::to_wstring(c.toolboxBitmap));
        expectValue(cls + L"\\MiscStatus", nullptr, L"0");
        expectValue(cls + L"\\MiscStatus\\1", nullptr, c.miscStatus ? c.miscStatus : L"");
        expectValue(cls + L"\\Version", nullptr, L"1.0");
        DWORD status = 0;
        // OleRegGetMiscStatus reads the same key, and its number is compared as decimal text with
        // miscStatus.
        EXPECT_EQ(OleRegGetMiscStatus(*c.clsid, DVASPECT_CONTENT, &status), S_OK);
        EXPECT_EQ(std::to_wstring(status), c.miscStatus ? c.miscStatus : L"");
        // Loading as a data file reaches the module's resources without running its code, to show
        // the bitmap id exists.
        HMODULE file = LoadLibraryExW(server.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(file, nullptr) << Narrow(server);
        HANDLE bitmap = file ? LoadImageW(file, MAKEINTRESOURCEW(c.toolboxBitmap), IMAGE_BITMAP, 0, 0, 0) : nullptr;
        EXPECT_NE(bitmap, nullptr) << "toolbox bitmap " << c.toolboxBitmap;
        if (bitmap) DeleteObject(bitmap);
        if (file) FreeLibrary(file);
    }
}

} // namespace testkit

namespace testkit {

namespace {

struct Watch {
    HANDLE done;
    const char* what;
    DWORD limit;
};

DWORD WINAPI WatchReturn(void* p)
{
    const auto* w = static_cast<Watch*>(p);
    // An event that is not set within the limit means body still runs: the process ends with exit
    // code 3 after the message is flushed.
    if (WaitForSingleObject(w->done, w->limit) == WAIT_TIMEOUT) {
        fprintf(stderr, "FAILED: %s did not return; the program ends here.\n", w->what);
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return 0;
}

} // namespace

void Returns(const char* what, const std::function<void()>& body, DWORD limitMs)
{
    // A manual-reset event, so once set it stays signalled for the watcher's wait.
    Watch watch{CreateEventW(nullptr, TRUE, FALSE, nullptr), what, limitMs};
    const HANDLE thread = CreateThread(nullptr, 0, WatchReturn, &watch, 0, nullptr);
    body();
    SetEvent(watch.done);
    // Joining the watcher before the handles are closed keeps watch, which lives on this stack,
    // valid while the thread reads it.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(watch.done);
}

void ExpectDiskFilesOnly(const std::vector<FileMember>& members)
{
    const std::wstring pipeName = L"\\\\.\\pipe\\zyk_files_" + std::to_wstring(GetCurrentProcessId());
    // One pipe instance with this process's id in its name, so the device name exists while the
    // members are called.
    const HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, 0, 1, 512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    struct Answer {
        HRESULT hr;
        ErrorRecord error;
    };
    for (const FileMember& m : members) {
        SCOPED_TRACE(m.what);
        auto call = [&](const std::wstring& text, size_t length) {
            // An explicit length keeps an embedded zero inside the BSTR.
            BSTR name = SysAllocStringLen(text.c_str(), static_cast<UINT>(length));
            // Cleared first, so TakeError reads only what this call reported.
            ClearError();
            Answer a{E_UNEXPECTED, {}};
            Returns(m.what, [&] { a.hr = m.call(name); });
            a.error = TakeError();
            SysFreeString(name);
            return a;
        };
        // find_last_of gives npos when there is no separator, and npos + 1 is 0, so the whole name
        // is kept; "C:\d\a.x" gives "a.x".
        const std::wstring base = m.existing.substr(m.existing.find_last_of(L"\\/") + 1);
        const std::wstring missing = L"Z:\\no\\such\\folder\\" + base;
        // The reference answer comes from a folder that does not exist; every other name must fail
        // with exactly this code and error information.
        const Answer expected = call(missing, missing.size());
        ASSERT_TRUE(FAILED(expected.hr));
        auto expectSame = [&](const Answer& a) {
            EXPECT_EQ(a.hr, expected.hr);
            EXPECT_EQ(a.error.present, expected.error.present);
            EXPECT_EQ(a.error.description, expected.error.description);
            EXPECT_EQ(a.error.source, expected.error.source);
            EXPECT_TRUE(IsEqualGUID(a.error.guid, expected.error.guid));
        };
        const std::string before = ReadAll(Narrow(m.existing));
        // A member that stopped at the zero would act on the existing file, so its bytes are
        // compared as well as the answer.
        const std::wstring zero = m.existing + L'\0' + L"tail";
        {
            SCOPED_TRACE("a zero inside the name");
            expectSame(call(zero, zero.size()));
            EXPECT_TRUE(ReadAll(Narrow(m.existing)) == before) << "the file changed";
        }
        // With suffix ".x" the device names are "COM1.x" and the pipe path followed by ".x".
        for (const std::wstring& device : {L"COM1" + m.suffix, pipeName + m.suffix}) {
            SCOPED_TRACE(Narrow(device));
            expectSame(call(device, device.size()));
        }
    }
    CloseHandle(pipe);
}

} // namespace testkit
