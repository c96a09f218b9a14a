// Bitmap files handed to the platform's loader only once their headers are checked (see bitmapfile.h).
#include "bitmapfile.h"
#include "com/text.h"
#include "file/file.h"
#include "formats/bmp.h"
#include <vector>

namespace zyk::image {

HBITMAP LoadCheckedBitmap(const wchar_t* path, size_t maxBytes)
{
    if (!path || !*path) return nullptr;
    {
        // The bytes are let go before the platform's loader reads the file itself.
        std::vector<uint8_t> bytes;
        if (!zyk::file::ReadWholeFile(path, bytes, maxBytes)) return nullptr;
        formats::BmpInfo info;
        if (formats::CheckBmp(bytes.data(), bytes.size(), info) != formats::BmpResult::Ok) return nullptr;
    }
    return static_cast<HBITMAP>(LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

HBITMAP LoadCheckedBitmap(const char* path, size_t maxBytes)
{
    return LoadCheckedBitmap(zyk::com::FromAnsi(path).c_str(), maxBytes);
}

} // namespace zyk::image
