// CMode: Change, which switches the display to the mode.
#include "mode.h"
#include "image/display.h"
#include <atomic>

using gfx::CodeText;

namespace {

// Texts for SetCooperativeLevel failures; a code not listed reads "Unknown Error."
const CodeText kCooperativeLevel[] = {
    {DDERR_OUTOFMEMORY, "Out of Memory."},       {DDERR_INVALIDPARAMS, "Invalid Parameters."},
    {DDERR_INVALIDOBJECT, "Invalid Object."},    {DDERR_HWNDSUBCLASSED, "HWND is SubClassed."},
    {DDERR_HWNDALREADYSET, "HWND Already Set."}, {DDERR_EXCLUSIVEMODEALREADYSET, "Exclusive Mode Already Set."},
};

const CodeText kSetDisplayMode[] = {
    {DDERR_UNSUPPORTED, "Unsupported Feature."},
    {DDERR_GENERIC, "Generic Error."},
    {DDERR_INVALIDPARAMS, "Invalid Parameters."},
    {DDERR_INVALIDMODE, "Invalid Mode."},
    {DDERR_INVALIDOBJECT, "Invalid Object."},
    {DDERR_LOCKEDSURFACES, "Locked Surfaces detected."},
    {DDERR_NOEXCLUSIVEMODE, "Exclusive Mode Not Available."},
    {DDERR_SURFACEBUSY, "Surface is Busy."},
    {DDERR_WASSTILLDRAWING, "Was Still Drawing."},
    {DDERR_UNSUPPORTEDMODE, "Unsupported Mode."},
};

// Objects of several apartments may set the display mode.
std::atomic<IDirectDraw7*> modeSetter{nullptr};

} // namespace

// Only the last successful Change is remembered; a later one from any Mode replaces it.
void gfx::NoteDisplayModeSetter(IDirectDraw7* dd) { modeSetter = dd; }

// A null object never counts as the setter, even while nothing has been noted.
bool gfx::IsDisplayModeSetter(IDirectDraw7* dd) { return dd && modeSetter == dd; }

HRESULT CMode::put_DD(long dd)
{
    // The client's long is held as the DirectDraw object that Change works through.
    return Member([&] { dd_.Hold(dd); });
}

HRESULT CMode::Change()
{
    return Member([&] {
        if (!dd_) throw failure(E_POINTER, "DirectDraw Not Initialised.");
        HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(window_));
        // The window's place is taken before the exclusive level, both to tell whether the level
        // moved it and to put it back if the mode cannot be set.
        const zyk::image::WindowPlace before = zyk::image::PlaceOf(window);
        HRESULT hr = dd_->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
        if (FAILED(hr)) throw failure(hr, zyk::com::TextOf(kCooperativeLevel, hr, "Unknown Error."));
        // The level took over a window that had not been at it (a windowed device's): a
        // full-screen device's window is left as it is.
        const bool tookOver = !zyk::image::SamePlace(before, zyk::image::PlaceOf(window));
        // A refresh rate of 0 and no flags leave both to DirectDraw's defaults.
        hr = dd_->SetDisplayMode(static_cast<DWORD>(width_), static_cast<DWORD>(height_), static_cast<DWORD>(depth_), 0,
                                 0);
        if (FAILED(hr)) {
            // On failure the display mode is restored and a window the level took over is given
            // back windowed, before the error is thrown.
            dd_->RestoreDisplayMode();
            if (tookOver) zyk::image::GiveBackWindowed(dd_.Get(), window, before);
            throw failure(hr, zyk::com::TextOf(kSetDisplayMode, hr, "Unknown Error."));
        }
        // The object is noted only once the mode is set, so a failed Change leaves the previous
        // setter noted.
        gfx::NoteDisplayModeSetter(dd_.Get());
    });
}
