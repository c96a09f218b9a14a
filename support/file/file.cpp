// Files read and written whole, and the checks that a name is a file on a disk (see file.h).
#include "file.h"

#include "com/text.h"

#include <cstdio>
#include <io.h>
#include <string>

namespace zyk::file {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A name the platform takes for a device wherever it stands: a reserved name as the last
// part of the path, whatever its extension ("COM1.txt" is COM1 too) and trailing blanks or
// colon, or any name in the device space (\\.\COM1, \\.\pipe\x).
bool NamesDevice(const wchar_t* path)
{
    if (IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == L'.' && IsSeparator(path[3])) return true;
    const wchar_t* last = path;
    for (const wchar_t* p = path; *p; ++p)
        if (IsSeparator(*p) || (*p == L':' && p == path + 1)) last = p + 1;
    size_t n = 0;
    while (last[n] && last[n] != L'.' && last[n] != L':') ++n;
    while (n > 0 && last[n - 1] == L' ') --n;
    const std::wstring stem(last, n);
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
        if (lstrcmpiW(stem.c_str(), device) == 0) return true;
    return n == 4 && (_wcsnicmp(last, L"COM", 3) == 0 || _wcsnicmp(last, L"LPT", 3) == 0) && last[3] >= L'1' &&
           last[3] <= L'9';
}

enum class Found { Disk, Other, Missing };

// What path names, found by opening it for its attributes alone: neither a read nor a
// write, so that no device, pipe or console is waited on and no sharing is refused.
Found Examine(const wchar_t* path)
{
    if (NamesDevice(path)) return Found::Other;
    const HANDLE file = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Found::Missing;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool disk = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(file);
    return disk ? Found::Disk : Found::Other;
}

} // namespace

bool RunsPastZero(BSTR name) { return name && SysStringLen(name) > wcslen(name); }

bool IsDiskFile(const wchar_t* path) { return path && *path && Examine(path) == Found::Disk; }

bool IsDiskFile(const char* path) { return path && *path && IsDiskFile(zyk::com::FromAnsi(path).c_str()); }

bool MayWriteDiskFile(const wchar_t* path) { return path && *path && Examine(path) != Found::Other; }

bool ReadWholeFile(const wchar_t* path, std::vector<uint8_t>& bytes, size_t maxBytes)
{
    if (!IsDiskFile(path)) return false;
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
    if (!MayWriteDiskFile(path)) return false;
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

} // namespace zyk::file
