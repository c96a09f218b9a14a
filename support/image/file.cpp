// Files read and written whole, and checked bitmap files (see file.h).
#include "file.h"

#include "formats/bmp.h"
#include "com/text.h"

#include <cstdio>
#include <io.h>
#include <string>

namespace zyk::image {

bool ReadWholeFile(const wchar_t* path, std::vector<uint8_t>& bytes, size_t maxBytes)
{
    if (!path || !*path) return false;
    FILE* f = _wfopen(path, L"rb");
    if (!f) return false;
    struct Closer {
        FILE* f;
        ~Closer() { fclose(f); }
    } closer{f};
    if (fseek(f, 0, SEEK_END) != 0) return false;
    const long size = ftell(f);
    if (size < 0 || static_cast<size_t>(size) > maxBytes || fseek(f, 0, SEEK_SET) != 0) return false;
    bytes.resize(static_cast<size_t>(size));
    return bytes.empty() || fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t maxBytes)
{
    return ReadWholeFile(zyk::com::FromAnsi(path).c_str(), bytes, maxBytes);
}

namespace {

// The folder part of path ("." when it has none), for a new file in the same folder.
std::wstring FolderOf(const wchar_t* path)
{
    const std::wstring p(path);
    const size_t slash = p.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return L".";
    return slash == 0 ? p.substr(0, 1) : p.substr(0, slash);
}

} // namespace

bool WriteWholeFile(const wchar_t* path, const char* mode, const std::function<bool(FILE*)>& write)
{
    if (!path || !*path) return false;
    wchar_t temp[MAX_PATH];
    // Made in the file's own folder, so that putting it in place is a rename on one volume.
    if (!GetTempFileNameW(FolderOf(path).c_str(), L"zyk", 0, temp)) return false;
    const std::wstring wideMode = zyk::com::FromAnsi(mode);
    FILE* f = _wfopen(temp, wideMode.c_str());
    if (!f) {
        DeleteFileW(temp);
        return false;
    }
    bool whole = false;
    try {
        whole = write(f);
    } catch (...) {
        fclose(f);
        DeleteFileW(temp);
        throw;
    }
    // Flushed first: the platform's fclose does not always report a write that fails.
    whole = fflush(f) == 0 && !ferror(f) && whole;
    if (whole) whole = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) != 0;
    whole = fclose(f) == 0 && whole;
    if (whole) whole = MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!whole) DeleteFileW(temp);
    return whole;
}

bool WriteWholeFile(const char* path, const char* mode, const std::function<bool(FILE*)>& write)
{
    return WriteWholeFile(zyk::com::FromAnsi(path).c_str(), mode, write);
}

HBITMAP LoadCheckedBitmap(const wchar_t* path, size_t maxBytes)
{
    if (!path || !*path) return nullptr;
    {
        // The bytes are let go before the platform's loader reads the file itself.
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(path, bytes, maxBytes)) return nullptr;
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
