// Runs a script client the way a compiled game runs its code: the platform's script engine
// (VBScript for .vbs, JScript for .js) in this process, on the thread that owns a shown
// window, so that the frames the servers present there reach the screen. The script sees
//   WScript.Echo text, ...     a line on standard output
//   WScript.Arguments(0)       the window's handle (as the script hosts' clients are given it)
//   WScript.Quit [code]        ends the script with that exit code
//   Host.Pump                  handles the window's waiting messages
//   Host.Pixel(x, y)           the screen's colour at a point of the window's client area,
//                              as &HRRGGBB, after handling waiting messages
//   Host.WriteBmp path, w, h, colour   a 24-bit bitmap file of one colour (&HRRGGBB)
// Its exit code is the script's (1 after a script error, which it prints as a failure).
//   script_host <script>
#include <windows.h>
#include <activscp.h>
#include <oleauto.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// IActiveScriptParse of 32-bit engines, which the import library lacks.
const IID kActiveScriptParse = {0xBB1A2AE2, 0xA4F9, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};

// The one window wmain makes: Arguments(0) hands it out, PixelAt reads the screen over its client
// area, and the site offers it to the engine.
HWND window;
// Set by Quit so that OnScriptError stays silent for the E_ABORT that Quit returns.
bool quitting = false;
int exitCode = 0;

// Handles every waiting message of this thread's windows and returns once the queue is empty,
// without waiting for more.
void Pump()
{
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

long PixelAt(long x, long y)
{
    // Waiting messages are handled first so that paints already queued reach the screen before it
    // is read.
    Pump();
    POINT p{x, y};
    ClientToScreen(window, &p);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    // COLORREF keeps red in the low byte; here the bytes are swapped into &HRRGGBB, so pure red,
    // 0x0000FF as a COLORREF, comes back as 0xFF0000.
    return static_cast<long>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

bool WriteBmp(const wchar_t* path, long w, long h, long colour)
{
    // Sides are kept to 1..4096, so the row and file sizes below stay far inside a DWORD.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
    // Rows of 3 bytes per pixel are padded up to a multiple of 4: width 5 gives 15 + 3 = 18,
    // masked down to 16.
    const DWORD row = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    fh.bfType = 0x4D42;
    // Pixels follow straight after the two headers; a 24-bit bitmap carries no palette.
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + row * static_cast<DWORD>(h);
    ih.biSize = sizeof ih;
    ih.biWidth = w;
    // A positive height stores rows bottom-up; since every pixel has one colour, the order makes
    // no difference here.
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    // Zero-filled, so each row's padding bytes stay zero.
    std::vector<BYTE> pixels(row * static_cast<DWORD>(h));
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            BYTE* p = &pixels[y * row + x * 3];
            // Each pixel is stored blue, green, red, the reverse of &HRRGGBB.
            p[0] = colour & 0xFF, p[1] = (colour >> 8) & 0xFF, p[2] = (colour >> 16) & 0xFF;
        }
    FILE* f = _wfopen(path, L"wb");
    if (!f) return false;
    bool ok = fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&ih, sizeof ih, 1, f) == 1 &&
              fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
    // A failure that shows up only on close still makes the result false.
    return fclose(f) == 0 && ok;
}

// The argument at position i (0 first) as type vt, or false when it is missing or does not
// convert.
bool Arg(DISPPARAMS* params, UINT i, VARTYPE vt, VARIANT& out)
{
    // out is initialised before anything else, so the caller may VariantClear it even when false
    // comes back early.
    VariantInit(&out);
    if (i >= params->cArgs) return false;
    // rgvarg holds arguments last first: for Pixel(3, 4), cArgs is 2, and i = 0 reads rgvarg[1],
    // which is 3.
    VARIANT& given = params->rgvarg[params->cArgs - 1 - i];
    return SUCCEEDED(VariantChangeType(&out, &given, 0, vt));
}

// One named item of the script: a few members by name, called through IDispatch alone.
class Item : public IDispatch {
public:
    // A member's name is matched without regard to case; call always gets a result it may write
    // to.
    struct Member {
        const wchar_t* name;
        HRESULT (*call)(DISPPARAMS* params, VARIANT* result);
    };
    explicit Item(std::vector<Member> members) : members_(std::move(members)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: each Item is a static object living as long as the process, and Release never
    // deletes it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Only names[0], the member, is looked up; any further name (a named argument) keeps
    // DISPID_UNKNOWN and makes the whole call fail.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        HRESULT hr = S_OK;
        for (UINT n = 0; n < count; ++n) {
            ids[n] = DISPID_UNKNOWN;
            for (size_t m = 0; m < members_.size(); ++m)
                if (n == 0 && _wcsicmp(names[0], members_[m].name) == 0) ids[0] = static_cast<DISPID>(m + 1);
            if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                     UINT*) override
    {
        // Any DISPID that GetIDsOfNames did not give out, such as 0 or one past the end, is
        // refused here.
        if (id < 1 || static_cast<size_t>(id) > members_.size()) return DISP_E_MEMBERNOTFOUND;
        VARIANT ignored;
        VariantInit(&ignored);
        // When the caller wants no result, the member writes into ignored, which is cleared right
        // after.
        const HRESULT hr = members_[id - 1].call(params, result ? result : &ignored);
        VariantClear(&ignored);
        return hr;
    }

private:
    std::vector<Member> members_;
};

Item wscript({
    {L"Echo",
     [](DISPPARAMS* params, VARIANT*) -> HRESULT {
         // Arguments are converted to text and joined by single spaces; one that does not convert
         // adds only its space.
         std::wstring line;
         for (UINT i = 0; i < params->cArgs; ++i) {
             VARIANT text;
             if (i) line += L' ';
             if (Arg(params, i, VT_BSTR, text)) line += V_BSTR(&text);
             VariantClear(&text);
         }
         // With a length of -1 the count includes the terminating zero, so out holds it and %s
         // stops there.
         const int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
         std::string out(static_cast<size_t>(n), '\0');
         WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, out.data(), n, nullptr, nullptr);
         printf("%s\n", out.c_str());
         // Flushed per line so that each one reaches standard output before the script goes on.
         fflush(stdout);
         return S_OK;
     }},
    {L"Arguments",
     [](DISPPARAMS* params, VARIANT* result) -> HRESULT {
         VARIANT index;
         // Only index 0 exists; any other index, or none, is DISP_E_BADINDEX.
         if (!Arg(params, 0, VT_I4, index) || V_I4(&index) != 0) return DISP_E_BADINDEX;
         V_VT(result) = VT_I4;
         V_I4(result) = static_cast<LONG>(reinterpret_cast<ULONG_PTR>(window));
         return S_OK;
     }},
    {L"Quit",
     [](DISPPARAMS* params, VARIANT*) -> HRESULT {
         VARIANT code;
         // A missing or non-numeric code quits with 0.
         exitCode = Arg(params, 0, VT_I4, code) ? V_I4(&code) : 0;
         // OnScriptError reads this flag when the engine reports the E_ABORT returned below.
         quitting = true;
         return E_ABORT; // ends the script; the site does not count it as an error
     }},
});

Item host({
    {L"Pump",
     [](DISPPARAMS*, VARIANT*) -> HRESULT {
         Pump();
         return S_OK;
     }},
    {L"Pixel",
     [](DISPPARAMS* params, VARIANT* result) -> HRESULT {
         VARIANT x, y;
         // An argument that is present but does not convert is reported as a bad count too.
         if (!Arg(params, 0, VT_I4, x) || !Arg(params, 1, VT_I4, y)) return DISP_E_BADPARAMCOUNT;
         V_VT(result) = VT_I4;
         V_I4(result) = PixelAt(V_I4(&x), V_I4(&y));
         return S_OK;
     }},
    {L"WriteBmp",
     [](DISPPARAMS* params, VARIANT*) -> HRESULT {
         VARIANT path, w, h, colour;
         if (!Arg(params, 0, VT_BSTR, path) || !Arg(params, 1, VT_I4, w) || !Arg(params, 2, VT_I4, h) ||
             !Arg(params, 3, VT_I4, colour))
             return DISP_E_BADPARAMCOUNT;
         const bool written = WriteBmp(V_BSTR(&path), V_I4(&w), V_I4(&h), V_I4(&colour));
         // Only the BSTR needs clearing; the VT_I4 arguments hold no memory.
         VariantClear(&path);
         return written ? S_OK : E_FAIL;
     }},
});

// The engine's host side: it hands out the two named items, prints script errors and gives the
// window for the engine's own dialogs.
class Site : public IActiveScriptSite, public IActiveScriptSiteWindow {
public:
    // Set once any script error is printed; wmain then exits with 1 whatever Quit asked for.
    bool failed = false;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IActiveScriptSite) {
            *out = static_cast<IActiveScriptSite*>(this);
            return S_OK;
        }
        if (iid == IID_IActiveScriptSiteWindow) {
            *out = static_cast<IActiveScriptSiteWindow*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE GetLCID(LCID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** unknown, ITypeInfo** info) override
    {
        if (info) *info = nullptr;
        if (unknown) *unknown = nullptr;
        // Names match without regard to case; any name besides WScript and Host is
        // TYPE_E_ELEMENTNOTFOUND.
        IDispatch* item = _wcsicmp(name, L"WScript") == 0 ? &wscript : _wcsicmp(name, L"Host") == 0 ? &host : nullptr;
        if (!item) return TYPE_E_ELEMENTNOTFOUND;
        // The items carry no type information (GetTypeInfoCount answers 0), so a request for it is
        // refused.
        if (mask & SCRIPTINFO_ITYPEINFO) return TYPE_E_ELEMENTNOTFOUND;
        // No AddRef is needed, since the items' counts are fixed.
        if (mask & SCRIPTINFO_IUNKNOWN) *unknown = item;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* error) override
    {
        // The E_ABORT from Quit comes here like any error; once quitting, it is neither printed
        // nor counted.
        if (quitting) return S_OK;
        EXCEPINFO e{};
        error->GetExceptionInfo(&e);
        DWORD context = 0;
        ULONG line = 0;
        LONG column = 0;
        error->GetSourcePosition(&context, &line, &column);
        printf("FAIL: script error 0x%08lx at line %lu: %ls\n", static_cast<unsigned long>(e.scode ? e.scode : e.wCode),
               line + 1, e.bstrDescription ? e.bstrDescription : L"");
        fflush(stdout);
        // The strings of an EXCEPINFO belong to the caller; SysFreeString ignores any that are
        // null.
        SysFreeString(e.bstrSource);
        SysFreeString(e.bstrDescription);
        SysFreeString(e.bstrHelpFile);
        failed = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnEnterScript() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return S_OK; }

    // The engine parents its own dialogs, such as a VBScript MsgBox, on this window.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override
    {
        *out = window;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
};

// The script's text: UTF-16 with its byte-order mark, else UTF-8 or the ANSI code page.
bool ReadScript(const wchar_t* path, std::wstring& text)
{
    // The whole file is read in 4096-byte chunks, whatever its size.
    FILE* f = _wfopen(path, L"rb");
    if (!f) return false;
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    fclose(f);
    // FF FE marks little-endian UTF-16; an odd trailing byte is dropped, so 7 bytes give (7 - 2) /
    // 2 = 2 characters.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        text.assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        return true;
    }
    UINT page = CP_ACP;
    // Without a UTF-8 byte-order mark the bytes are taken in the ANSI code page; an empty file
    // gives empty text.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bytes.erase(0, 3);
        page = CP_UTF8;
    }
    const int count = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    text.assign(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), count);
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Exit code 2 means the host could not run the script at all, set apart from 1 for a script
    // error.
    if (argc < 2) {
        fprintf(stderr, "usage: script_host <script>\n");
        return 2;
    }
    std::wstring text;
    if (!ReadScript(argv[1], text)) {
        fprintf(stderr, "cannot read %ls\n", argv[1]);
        return 2;
    }
    const std::wstring path(argv[1]);
    // The extension decides the engine, case-insensitively: "a.JS" runs as JScript and anything
    // else as VBScript; a bare ".js" fails the size test.
    const bool jscript = path.size() > 3 && _wcsicmp(path.c_str() + path.size() - 3, L".js") == 0;

    CoInitialize(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZykScriptHostWindow";
    RegisterClassW(&wc);
    // A 200 by 200 client area; AdjustWindowRect grows it to the outer size that CreateWindowExW
    // takes.
    RECT r{0, 0, 200, 200};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    window = CreateWindowExW(0, wc.lpszClassName, L"script client", WS_OVERLAPPEDWINDOW, 40, 40, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    // Messages from showing and painting are handled before the script can read pixels.
    Pump();

    CLSID engine{};
    IActiveScript* script = nullptr;
    IActiveScriptParse* parse = nullptr;
    Site site;
    HRESULT hr = CLSIDFromProgID(jscript ? L"JScript" : L"VBScript", &engine);
    // Each step runs only if every earlier one succeeded, so the hr printed below is the first
    // failure.
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(engine, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                              reinterpret_cast<void**>(&script));
    if (SUCCEEDED(hr)) hr = script->QueryInterface(kActiveScriptParse, reinterpret_cast<void**>(&parse));
    if (SUCCEEDED(hr)) hr = parse->InitNew();
    if (SUCCEEDED(hr)) hr = script->SetScriptSite(&site);
    // Visible named items let the script name WScript and Host; the engine then asks the site's
    // GetItemInfo for their objects.
    if (SUCCEEDED(hr)) hr = script->AddNamedItem(L"WScript", SCRIPTITEM_ISVISIBLE);
    if (SUCCEEDED(hr)) hr = script->AddNamedItem(L"Host", SCRIPTITEM_ISVISIBLE);
    if (FAILED(hr)) {
        printf("FAIL: the script engine cannot be started (0x%08lx)\n", static_cast<unsigned long>(hr));
        return 2;
    }
    // The script's own code runs inside ParseScriptText once the engine is started.
    script->SetScriptState(SCRIPTSTATE_STARTED);
    EXCEPINFO e{};
    // The result is not checked: script errors reach the site through OnScriptError instead.
    parse->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISVISIBLE, nullptr, &e);
    // The engine is closed before either interface is released.
    script->Close();
    parse->Release();
    script->Release();
    DestroyWindow(window);
    CoUninitialize();
    // A printed script error wins over Quit's code; otherwise the code Quit gave, 0 when the
    // script never called it.
    return site.failed ? 1 : exitCode;
}
