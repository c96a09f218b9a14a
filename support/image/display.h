// The exclusive full-screen level of a DirectDraw object on a client's window, which may be
// one of another process (a script host's), the normal level given back after it, and the
// DirectDraw object that a failed full-screen set-up leaves half made.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include <type_traits>

namespace zyk::image {

// Whether the window is one of another process.
bool OfAnotherProcess(HWND window);

// The exclusive full-screen level (with the extra flags) on window. On a window of another
// process, where the platform cannot draw, that window is only the focus window and
// DirectDraw draws in a device window that it makes in this process.
HRESULT SetFullScreenLevel(IDirectDraw7* dd, HWND window, DWORD extra = 0);

// The normal level (with the extra flags) after SetFullScreenLevel on window: set with no
// window for another process's, since the platform would try to draw in that window again.
HRESULT SetNormalLevelAfterFullScreen(IDirectDraw7* dd, HWND window, DWORD extra = 0);

// A window's styles and place (in its parent's client coordinates, the screen's for a
// top-level window), as a windowed set-up has them before an exclusive level takes the
// window over: that level makes it a topmost pop-up of the screen's size, and giving the
// display mode back leaves it so.
struct WindowPlace {
    LONG style = 0, exStyle = 0;
    RECT rect{};
};

WindowPlace PlaceOf(HWND window);
bool SamePlace(const WindowPlace& a, const WindowPlace& b);

// The normal level on window after an exclusive one, and the styles and place it had before.
HRESULT GiveBackWindowed(IDirectDraw7* dd, HWND window, const WindowPlace& place);

// Leaks, on purpose, the references given (raw pointers, or holders with Detach) on a
// DirectDraw object that the platform left half made, and on what was taken from it: they
// are forgotten, never used or released again. Wine cannot set a GL pixel format on a
// window of another process, so the full-screen flip chain's CreateSurface fails there and
// leaves the DirectDraw object half made: releasing it, or setting its cooperative level,
// faults inside the platform. Whoever leaks it makes a new one for its next set-up.
template <class... Refs>
void LeakHalfMadeDirectDraw(Refs&... refs)
{
    auto forget = [](auto& ref) {
        if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(ref)>>)
            ref = nullptr;
        else
            ref.Detach();
    };
    (forget(refs), ...);
}

} // namespace zyk::image
