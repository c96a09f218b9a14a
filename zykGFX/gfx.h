// What the classes of the 2D graphics server share: the tables that turn DirectDraw result
// codes into texts, and the description of a surface to be made.
#pragma once
#include "zykGFX.h"
#include "com/codetext.h"
#include "com/failure.h"
#include "com/handed.h"
#include "com/ptr.h"
#include "com/tie.h"
#include <ddraw.h>
#include <cstddef>
#include <cwchar>

namespace gfx {

// A table of DirectDraw result codes and the texts the client sees for them.
using CodeText = zyk::com::CodeText<const char*>;

// The longest file name a client hands over, in UTF-16 code units: what a MAX_PATH buffer
// holds with its terminator. A longer one is refused, never cut short.
inline constexpr size_t kNameMax = MAX_PATH - 1;

// The length of a client's file name up to its first NUL (0 for none).
inline size_t NameLength(const wchar_t* name) { return name ? wcslen(name) : 0; }

// The DirectDraw object through which a Mode last set the display mode (mode.cpp). Releasing
// that object gives the display its desktop mode back, unless another one holds the
// exclusive level then; releasing any other one leaves the display as it is. The object is
// only noted, for comparison: the note keeps no reference and is never used to call it.
void NoteDisplayModeSetter(IDirectDraw7* dd);
bool IsDisplayModeSetter(IDirectDraw7* dd);

// A byte count as the 32-bit figure a client reads: a count over 0x7FFFFFFF reads 0x7FFFFFFF.
inline long MemoryFigure(DWORD bytes) { return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<long>(bytes); }

// The description of a surface of width x height with the given capabilities.
inline DDSURFACEDESC2 SurfaceDescription(long width, long height, DWORD caps)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwHeight = static_cast<DWORD>(height);
    desc.dwWidth = static_cast<DWORD>(width);
    desc.ddsCaps.dwCaps = caps;
    return desc;
}

} // namespace gfx
