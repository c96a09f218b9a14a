// Bitmap files handed to the platform's loader only once their headers have been checked
// against the bytes present.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>

namespace zyk::image {

// A DIB section of a .bmp file whose headers agree with its size; nullptr for a null or
// empty path, a missing, unreadable, malformed or truncated file (the platform's loader
// would read past its end) or one longer than maxBytes. Throws as ReadWholeFile does.
HBITMAP LoadCheckedBitmap(const wchar_t* path, size_t maxBytes = SIZE_MAX);
HBITMAP LoadCheckedBitmap(const char* path, size_t maxBytes = SIZE_MAX);

} // namespace zyk::image
