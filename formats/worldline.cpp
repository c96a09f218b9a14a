// Reading the lines of a world file and turning them into floats and integers.
#include "formats/worldline.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zyk::formats {

namespace {

// The stream is locked once a line, and read a character at a time without locking. The
// lock is let go however the line ends, a line that cannot be held included.
class StreamLock {
public:
    // Holds the stream's lock for as long as the object lives, so the unlocked reads of Next in
    // ReadWorldLine's scope are not interleaved with other threads' reads of the same stream.
    explicit StreamLock(std::FILE* f) : f_(f)
    {
#if defined(_WIN32)
        _lock_file(f_);
#else
        flockfile(f_);
#endif
    }
    ~StreamLock()
    {
#if defined(_WIN32)
        _unlock_file(f_);
#else
        funlockfile(f_);
#endif
    }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    std::FILE* f_;
};

#if defined(_WIN32)
// Reads one character without taking the lock, so it is only used while a StreamLock holds the
// stream.
int Next(std::FILE* f) { return _getc_nolock(f); }
#else
int Next(std::FILE* f) { return getc_unlocked(f); }
#endif

} // namespace

bool ReadWorldLine(std::FILE* f, std::string& line, size_t longest)
{
    line.clear();
    int c;
    {
        StreamLock lock(f);
        c = Next(f);
        // Characters past longest are still read and dropped, so the stream always ends up just
        // after the newline: with longest 3, "abcdef\n" gives "abc".
        for (; c != EOF && c != '\n'; c = Next(f))
            if (line.size() < longest) line.push_back(static_cast<char>(c));
    }
    // False only when the stream ended before any character; a last line with no newline still
    // counts, and so does the empty line "\n".
    if (c == EOF && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool SkipWorldMark(std::FILE* f)
{
    static const unsigned char mark[3] = {0xEF, 0xBB, 0xBF};
    // The place is saved first so that three bytes that are not the mark can be given back;
    // clearerr drops the end-of-file flag a short read may have set.
    const long at = std::ftell(f);
    unsigned char read[3] = {};
    const size_t n = std::fread(read, 1, sizeof read, f);
    if (n == sizeof read && std::memcmp(read, mark, sizeof mark) == 0) return true;
    std::clearerr(f);
    if (at >= 0) std::fseek(f, at, SEEK_SET);
    return false;
}

bool WorldCount(const std::string& line, int32_t& count)
{
    count = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t i = 0;
    while (i < line.size() && blank(line[i])) ++i;
    const size_t first = i;
    int64_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        // Overflow is caught digit by digit in 64 bits: "2147483648" passes INT32_MAX at its last
        // digit and is refused, with count left 0.
        if (value > INT32_MAX) return false;
    }
    if (i == first) return false;
    while (i < line.size() && blank(line[i])) ++i;
    if (i != line.size()) return false;
    count = static_cast<int32_t>(value);
    return true;
}

float WorldFloat(const std::string& line)
{
    const double d = std::strtod(line.c_str(), nullptr);
    if (std::isnan(d)) return NAN;
    // Anything past a float's largest value becomes infinity here rather than being left to the
    // narrowing conversion, so 1e39 gives INFINITY.
    if (d > FLT_MAX) return INFINITY;
    if (d < -FLT_MAX) return -INFINITY;
    return static_cast<float>(d);
}

int32_t WorldInteger(const std::string& line)
{
    // strtoull negates after a minus in unsigned arithmetic, so "-5" is 2^64 - 5, whose low 32
    // bits read back as -5; a value past 64 bits gives ULLONG_MAX, and so -1.
    const unsigned long long v = std::strtoull(line.c_str(), nullptr, 10);
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

} // namespace zyk::formats
