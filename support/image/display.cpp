// The full-screen and normal levels of a DirectDraw object on a client's window (see display.h).
#include "display.h"

namespace zyk::image {

bool OfAnotherProcess(HWND window)
{
    DWORD process = 0;
    // GetWindowThreadProcessId yields zero for a handle it cannot resolve, so such a window counts
    // as this process's.
    return GetWindowThreadProcessId(window, &process) && process != GetCurrentProcessId();
}

HRESULT SetFullScreenLevel(IDirectDraw7* dd, HWND window, DWORD extra)
{
    DWORD level = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | extra;
    // On another process's window this call makes it only the focus window; the exclusive level
    // then adds DDSCL_CREATEDEVICEWINDOW so that DirectDraw draws in a window of its own.
    if (OfAnotherProcess(window)) {
        HRESULT hr = dd->SetCooperativeLevel(window, DDSCL_SETFOCUSWINDOW);
        if (FAILED(hr)) return hr;
        level |= DDSCL_CREATEDEVICEWINDOW;
    }
    return dd->SetCooperativeLevel(window, level);
}

HRESULT SetNormalLevelAfterFullScreen(IDirectDraw7* dd, HWND window, DWORD extra)
{
    return dd->SetCooperativeLevel(OfAnotherProcess(window) ? nullptr : window, DDSCL_NORMAL | extra);
}

WindowPlace PlaceOf(HWND window)
{
    WindowPlace place;
    place.style = GetWindowLongA(window, GWL_STYLE);
    place.exStyle = GetWindowLongA(window, GWL_EXSTYLE);
    // Both corners are mapped from screen coordinates into the parent's client area; if
    // GetWindowRect fails, the rect stays all zero.
    if (GetWindowRect(window, &place.rect))
        MapWindowPoints(nullptr, GetAncestor(window, GA_PARENT), reinterpret_cast<POINT*>(&place.rect), 2);
    return place;
}

bool SamePlace(const WindowPlace& a, const WindowPlace& b)
{
    return a.style == b.style && a.exStyle == b.exStyle && EqualRect(&a.rect, &b.rect);
}

HRESULT GiveBackWindowed(IDirectDraw7* dd, HWND window, const WindowPlace& place)
{
    // The normal level comes first; if it fails, the window's styles and place are left as the
    // exclusive level made them.
    HRESULT hr = dd->SetCooperativeLevel(window, DDSCL_NORMAL);
    if (FAILED(hr)) return hr;
    SetWindowLongA(window, GWL_STYLE, place.style);
    SetWindowLongA(window, GWL_EXSTYLE, place.exStyle);
    const RECT& r = place.rect;
    // Z-order follows the saved exStyle; a rect of {10, 20, 210, 220} goes to 10, 20 with size 200
    // by 200.
    SetWindowPos(window, (place.exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, r.left, r.top,
                 r.right - r.left, r.bottom - r.top, SWP_FRAMECHANGED | SWP_NOACTIVATE);
    return S_OK;
}

} // namespace zyk::image
