// Loading a WAVE sound from a resource or a file into a secondary buffer, and making the listener's buffer.
#include "waveload.h"
#include "formats/wave.h"
#include "file/file.h"
#include <cstring>
#include <vector>

using zyk::formats::WaveChunks;
using zyk::formats::WaveResult;

// Any rate the wave reader accepts can be set on a DirectSound buffer, because both use the same
// bounds; the build stops if the two ever differ.
static_assert(zyk::formats::kWaveRateMin == DSBFREQUENCY_MIN && zyk::formats::kWaveRateMax == DSBFREQUENCY_MAX,
              "the reader refuses the rates that DirectSound does");

namespace {

// Both sets ask for a static buffer with the frequency and volume controls; they differ only in
// the pan control against the 3D control.
constexpr DWORD kPlainFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
constexpr DWORD k3DFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;

// The file mapped read-only for as long as this lives; nothing for a name that is not a
// disk file (a device, a pipe, a console).
class MappedFile {
public:
    // Files of 4 GB or more (high non-zero), files whose size cannot be read and empty files get
    // no mapping, so View stays null.
    explicit MappedFile(const wchar_t* name)
    {
        if (!zyk::file::IsDiskFile(name)) return;
        HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD high = 0;
        DWORD low = GetFileSize(file, &high);
        HANDLE mapping = high == 0 && low != INVALID_FILE_SIZE && low > 0
                             ? CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)
                             : nullptr;
        // Closing the file handle here is allowed, because the mapping object holds its own
        // reference to the file.
        CloseHandle(file);
        if (!mapping) return;
        view_ = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
        // The view keeps the mapping alive, so its handle can go at once; only UnmapViewOfFile in
        // the destructor ends the view.
        CloseHandle(mapping);
        if (view_) size_ = low;
    }
    ~MappedFile()
    {
        if (view_) UnmapViewOfFile(view_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const void* View() const { return view_; }
    size_t Size() const { return size_; }

private:
    void* view_ = nullptr;
    size_t size_ = 0;
};

// The buffer is exactly sampleSize bytes. If it cannot be filled, the new buffer is released, so
// the caller gets null and no reference is left behind.
IDirectSoundBuffer* CreateFilled(IDirectSound* ds, const WaveData& wave, DWORD flags)
{
    // The chunk's format record, completed and bounded, rather than the chunk in place:
    // a 14-byte chunk has no extra-size field, and a stated extra size may run past it.
    std::vector<uint8_t> format = zyk::formats::WaveFormatRecord(wave.format, wave.formatSize);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.dwBufferBytes = static_cast<DWORD>(wave.sampleSize);
    desc.lpwfxFormat = reinterpret_cast<WAVEFORMATEX*>(format.data());
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(ds->CreateSoundBuffer(&desc, &buffer, nullptr)) || !buffer) return nullptr;
    if (!FillWaveBuffer(buffer, wave.samples, wave.sampleSize)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

// A resource of the given name wins, so that name never reaches the file system. For a file, wave
// points into the mapped view, so CreateFilled must run while file is still in scope.
IDirectSoundBuffer* LoadWave(IDirectSound* ds, const wchar_t* name, DWORD flags)
{
    if (!ds || !name) return nullptr;
    WaveData wave;
    if (FindWaveResource(name, wave)) return CreateFilled(ds, wave, flags);
    MappedFile file(name);
    if (!file.View() || !ParseWaveData(file.View(), file.Size(), wave)) return nullptr;
    return CreateFilled(ds, wave, flags);
}

} // namespace

// out is reset first, so a failure leaves null pointers and zero sizes. On success the pointers
// lie inside bytes and are valid only while bytes is.
bool ParseWaveData(const void* bytes, size_t size, WaveData& out)
{
    out = WaveData{};
    const auto* base = static_cast<const uint8_t*>(bytes);
    WaveChunks chunks;
    if (zyk::formats::ParseWave(base, size, chunks) != WaveResult::Ok) return false;
    out.format = base + chunks.formatOffset;
    out.formatSize = chunks.formatSize;
    out.samples = base + chunks.dataOffset;
    out.sampleSize = chunks.dataSize;
    return true;
}

// A null module means the executable of the process. SizeofResource bounds the parse to the
// resource's own bytes.
bool FindWaveResource(const wchar_t* name, WaveData& out)
{
    out = WaveData{};
    HRSRC found = FindResourceW(nullptr, name, L"WAV");
    if (!found) return false;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return false;
    return ParseWaveData(bytes, SizeofResource(nullptr, found), out);
}

// Lock may split the range into two parts. Each part gets the smaller of its length and what
// remains: for size 1000, firstLength 600 and secondLength 400, the first part gets bytes 0–599
// and the second gets bytes 600–999.
bool FillWaveBuffer(IDirectSoundBuffer* buffer, const void* samples, size_t size)
{
    if (!buffer || !samples || size == 0) return false;
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstLength = 0, secondLength = 0;
    if (FAILED(buffer->Lock(0, static_cast<DWORD>(size), &first, &firstLength, &second, &secondLength, 0)))
        return false;
    const auto* from = static_cast<const uint8_t*>(samples);
    size_t copied = firstLength < size ? firstLength : size;
    if (first) std::memcpy(first, from, copied);
    if (second && secondLength && copied < size)
        std::memcpy(second, from + copied, secondLength < size - copied ? secondLength : size - copied);
    buffer->Unlock(first, firstLength, second, secondLength);
    return true;
}

IDirectSoundBuffer* LoadWaveBuffer(IDirectSound* ds, const wchar_t* name) { return LoadWave(ds, name, kPlainFlags); }

IDirectSoundBuffer* LoadWave3DBuffer(IDirectSound* ds, const wchar_t* name) { return LoadWave(ds, name, k3DFlags); }

// A primary buffer is described with no format and no size. The caller owns the returned
// reference.
IDirectSoundBuffer* CreateListenerBuffer(IDirectSound* ds)
{
    if (!ds) return nullptr;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    if (FAILED(ds->CreateSoundBuffer(&desc, &primary, nullptr))) return nullptr;
    return primary;
}
