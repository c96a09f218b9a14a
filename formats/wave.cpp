// ParseWave: the "fmt " and "data" chunks of a RIFF/WAVE image, and the format record they make.
#include "formats/wave.h"

#include <algorithm>
#include <cstring>

namespace zyk::formats {

namespace {

constexpr uint32_t kRiff = 0x46464952;   // "RIFF"
constexpr uint32_t kWave = 0x45564157;   // "WAVE"
constexpr uint32_t kFormat = 0x20746D66; // "fmt "
constexpr uint32_t kData = 0x61746164;   // "data"

constexpr unsigned kPcm = 1;
constexpr unsigned kExtensible = 0xFFFE;
// The 22 bytes that an extensible record adds: valid bits, channel mask, sub-format GUID.
constexpr size_t kExtension = 22;

uint32_t Dword(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

unsigned Word(const uint8_t* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

} // namespace

WaveResult ParseWave(const uint8_t* data, size_t size, WaveChunks& out)
{
    out = WaveChunks{};
    if (!data || size < 12 || Dword(data) != kRiff || Dword(data + 8) != kWave) return WaveResult::NotWave;
    const uint64_t end = std::min<uint64_t>(uint64_t(8) + Dword(data + 4), size);
    WaveChunks found;
    bool haveFormat = false, haveData = false;
    uint64_t position = 12;
    while (position < end) {
        if (end - position < 8) return WaveResult::Truncated;
        const uint32_t id = Dword(data + position);
        const uint32_t length = Dword(data + position + 4);
        position += 8;
        if (id == kFormat && length > end - position) return WaveResult::Truncated;
        if (id == kFormat && !haveFormat) {
            if (length < kWaveMinFormat) return WaveResult::ShortFormat;
            if (!WaveFormatPlayable(data + position, length)) return WaveResult::Unplayable;
            found.formatOffset = size_t(position);
            found.formatSize = length;
            haveFormat = true;
        } else if (id == kData && !haveData && length > 0) {
            // A file cut short keeps the samples it holds: the chunk ends with the walk.
            const uint64_t held = std::min<uint64_t>(length, end - position);
            if (held > 0) {
                found.dataOffset = size_t(position);
                found.dataSize = size_t(held);
                haveData = true;
            }
        }
        if (haveFormat && haveData) {
            out = found;
            return WaveResult::Ok;
        }
        position += uint64_t(length) + (length & 1);
    }
    return WaveResult::Missing;
}

namespace {

// The record that a "fmt " chunk of `size` bytes makes, as WaveFormatRecord describes it,
// written into `record` of `room` bytes (at least kWaveFormatRecord, zeroed): as much of it
// as fits. Gives the size of the whole record.
size_t FixRecord(const uint8_t* format, size_t size, uint8_t* record, size_t room)
{
    if (format && size) std::memcpy(record, format, std::min(size, room));
    // The older 14-byte record has no sample size; for PCM it follows from the block
    // alignment and the channels.
    const unsigned tag = Word(record), channels = Word(record + 2);
    if (size < 16 && tag == kPcm && channels > 0) {
        const unsigned bits = Word(record + 12) * 8u / channels;
        record[14] = uint8_t(bits);
        record[15] = uint8_t(bits >> 8);
    }
    const size_t extra = size > kWaveFormatRecord ? size - kWaveFormatRecord : 0;
    const size_t stated = size >= kWaveFormatRecord ? size_t(Word(record + 16)) : 0;
    const size_t kept = std::min(stated, extra);
    record[16] = uint8_t(kept);
    record[17] = uint8_t(kept >> 8);
    return kWaveFormatRecord + kept;
}

} // namespace

std::vector<uint8_t> WaveFormatRecord(const uint8_t* format, size_t size)
{
    std::vector<uint8_t> record(std::max(size, kWaveFormatRecord), 0);
    record.resize(FixRecord(format, size, record.data(), record.size()));
    return record;
}

// The device takes such a record and then fails while mixing it: a rate of 4294967295
// divides by zero, 64-bit PCM jumps nowhere. Only the record's first fields are looked at.
bool WaveFormatPlayable(const uint8_t* format, size_t size)
{
    uint8_t r[kWaveFormatRecord + kExtension] = {};
    const size_t recordSize = FixRecord(format, size, r, sizeof r);
    const unsigned channels = Word(r + 2), align = Word(r + 12), bits = Word(r + 14);
    const uint32_t rate = Dword(r + 4);
    if (rate < kWaveRateMin || rate > kWaveRateMax) return false;
    if (channels == 0 || bits == 0 || bits % 8 || align != channels * (bits / 8)) return false;
    unsigned tag = Word(r);
    if (tag == kExtensible) {
        if (recordSize < kWaveFormatRecord + kExtension) return false;
        // The sub-format GUID begins with the tag it stands for.
        tag = Dword(r + kWaveFormatRecord + 6) <= 0xFFFF ? Word(r + kWaveFormatRecord + 6) : 0;
    }
    return tag != kPcm || bits == 8 || bits == 16;
}

} // namespace zyk::formats
