// Files read and written whole: the bytes of a file, and a file that replaces another only
// once it is written in full; and the checks that a name given for a file names one on a
// disk.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace zyk::file {

// Each takes the file's name as the client gave it (wide, handed to the platform's
// wide-character file functions as it stands) or as ANSI text, which is widened exactly.

// A name that runs on past a zero (a BSTR whose length counts characters after one, as a
// Visual Basic string may hold) names no file: the platform would take the part before the
// zero for the whole name.
bool RunsPastZero(BSTR name);

// Whether path names a file on a disk that can be opened for reading: not a device (COM1,
// LPT1, CON, NUL, AUX, PRN, CONIN$, CONOUT$, in any folder and with any extension, or any
// name under \\.\), a pipe, a console or a folder, nor a missing file. Nothing is read:
// the file is opened for its attributes alone, which waits on no device.
bool IsDiskFile(const wchar_t* path);
bool IsDiskFile(const char* path);

// Whether path may be written as a file: not a device name, and whatever it names already,
// if anything, is a file on a disk. Nothing is opened for writing.
bool MayWriteDiskFile(const wchar_t* path);

// The bytes of a file: false when it is not a disk file (IsDiskFile), cannot be opened or
// read in full, or is longer than maxBytes. Bytes that cannot be held throw std::bad_alloc
// (the file is closed).
bool ReadWholeFile(const wchar_t* path, std::vector<uint8_t>& bytes, size_t maxBytes = SIZE_MAX);
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t maxBytes = SIZE_MAX);

// Writes path whole or not at all: write fills a new file beside it (opened with mode, "w"
// or "wb") and answers whether it wrote everything; only once that file is written, flushed
// to the disk and closed does it take path's place. Anything short of that (a file that
// cannot be made, a write that fails, a full disk, a path that MayWriteDiskFile refuses)
// leaves path as it was, byte for byte, and no new file behind: false. An exception from write is let through the same way.
bool WriteWholeFile(const wchar_t* path, const char* mode, const std::function<bool(FILE*)>& write);
bool WriteWholeFile(const char* path, const char* mode, const std::function<bool(FILE*)>& write);

} // namespace zyk::file
