// The readers of .x data records: meshes, material lists, arrays and materials, checked against their blocks.
#include "formats/xdata.h"

#include <cstring>
#include <memory>
#include <new>

namespace zyk::formats {

// Builds the value byte by byte, so the result is little-endian whatever the host's byte order,
// and p needs no alignment.
uint32_t XU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float XF32(const uint8_t* p)
{
    // The same 32 bits are copied into a float with memcpy, with no numeric conversion, so NaN and
    // infinity patterns come through unchanged.
    const uint32_t bits = XU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

namespace {

// A cursor over a block that refuses to move past its end.
class Cursor {
public:
    // A null block is taken as empty, so every read from it fails rather than touching memory.
    Cursor(const void* data, size_t size) : p_(static_cast<const uint8_t*>(data)), left_(data ? size : 0) {}

    bool U32(uint32_t& v)
    {
        // Fewer than four bytes left refuses the read and leaves the cursor where it was.
        if (left_ < 4) return false;
        v = XU32(p_);
        p_ += 4;
        left_ -= 4;
        return true;
    }

    // count items of itemSize bytes: their start, or null when they do not fit.
    const uint8_t* Items(uint32_t count, size_t itemSize)
    {
        // Comparing count with left_ / itemSize instead of multiplying cannot overflow: with 30
        // bytes left and 12-byte items, 30 / 12 is 2, so count 3 is refused. An itemSize of 0
        // accepts any count and moves nothing.
        if (itemSize && count > left_ / itemSize) return nullptr;
        const uint8_t* start = p_;
        p_ += size_t(count) * itemSize;
        left_ -= size_t(count) * itemSize;
        return start;
    }

    const uint8_t* Here() const { return p_; }

private:
    const uint8_t* p_;
    size_t left_;
};

} // namespace

bool ReadXMesh(const void* data, size_t size, XMeshRecord& out)
{
    out = XMeshRecord();
    Cursor c(data, size);
    XMeshRecord r;
    if (!c.U32(r.vertexCount)) return false;
    // Each vertex takes 12 bytes; a vertex count the block cannot hold ends the read before the
    // face count is looked at.
    if (!(r.positions = c.Items(r.vertexCount, 12))) return false;
    if (!c.U32(r.faceCount)) return false;
    r.faces = c.Here();
    // Each face costs at least its 4-byte count, so a huge faceCount runs out of block and fails.
    for (uint32_t f = 0; f < r.faceCount; ++f) {
        uint32_t n = 0;
        if (!c.U32(n) || !c.Items(n, 4)) return false;
        // n <= size / 4, so the sum stays below 3/4 of size.
        if (n >= 3) r.triangleIndexCount += size_t(n - 2) * 3;
    }
    // The span from just after the face count to the end of the last face is the whole face array.
    // A quad (n = 4) added 6, two triangles, to triangleIndexCount above.
    r.faceBytes = size_t(c.Here() - r.faces);
    // out is written only after every count has been checked, so a failure at any step leaves it
    // at the defaults set on entry.
    out = r;
    return true;
}

bool ReadXMaterialList(const void* data, size_t size, XMaterialListRecord& out)
{
    out = XMaterialListRecord();
    Cursor c(data, size);
    XMaterialListRecord r;
    if (!c.U32(r.materialCount) || !c.U32(r.faceIndexCount)) return false;
    // Only the face indexes must fit the block; the material count is taken as it stands.
    if (!(r.faceIndexes = c.Items(r.faceIndexCount, 4))) return false;
    out = r;
    return true;
}

bool ReadXArray(const void* data, size_t size, size_t itemSize, XArrayRecord& out)
{
    out = XArrayRecord();
    Cursor c(data, size);
    XArrayRecord r;
    if (!c.U32(r.count)) return false;
    if (!(r.items = c.Items(r.count, itemSize))) return false;
    out = r;
    return true;
}

bool ReadXMaterial(const void* data, size_t size, XMaterialRecord& out)
{
    out = XMaterialRecord();
    // Only the first 44 bytes are read: four face color floats at 0, power at 16, three specular
    // floats at 20 and three emissive floats at 32.
    if (!data || size < kXMaterialSize) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (int i = 0; i < 4; ++i) out.faceColor[i] = XF32(p + 4 * i);
    out.power = XF32(p + 16);
    for (int i = 0; i < 3; ++i) out.specular[i] = XF32(p + 20 + 4 * i);
    for (int i = 0; i < 3; ++i) out.emissive[i] = XF32(p + 32 + 4 * i);
    return true;
}

namespace {

// Children counted per open object, the innermost last. Objects nested deeper than the
// file API follows are not counted. Its room is taken from the heap, without throwing:
// without it, nothing is counted (Ready).
class ChildCount {
public:
    // The 4096 counters come from a nothrow new, so a failed allocation leaves open_ null and
    // Ready false instead of throwing.
    explicit ChildCount(uint32_t& most) : most_(most), open_(new (std::nothrow) uint32_t[kDepth]) {}
    bool Ready() const { return open_ != nullptr; }
    void Open()
    {
        // An object that opens is counted as a child of the one around it, and most_ rises when
        // that count is the largest yet; the object's own counter starts at 0. Past kDepth levels
        // neither happens, but depth_ still rises so that the matching closes return to the
        // counted levels.
        if (depth_ > 0 && depth_ <= kDepth && ++open_[depth_ - 1] > most_) most_ = open_[depth_ - 1];
        if (depth_ < kDepth) open_[depth_] = 0;
        ++depth_;
    }
    void Close()
    {
        // A stray closing brace at depth 0 is ignored rather than wrapping depth_.
        if (depth_ > 0) --depth_;
    }

private:
    static constexpr size_t kDepth = 4096;
    uint32_t& most_;
    size_t depth_ = 0;
    std::unique_ptr<uint32_t[]> open_;
};

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

void ScanText(const uint8_t* p, const uint8_t* end, ChildCount& count, uint32_t& longest)
{
    while (p < end) {
        const uint8_t c = *p++;
        if (c == '{') {
            count.Open();
        } else if (c == '}') {
            count.Close();
        } else if (c == '"') {
            // A string is skipped up to and including its closing quote, so braces inside quotes
            // are not counted; an unclosed string runs to the end.
            while (p < end && *p++ != '"') {}
        } else if (c == '#' || (c == '/' && p < end && *p == '/')) {
            while (p < end && *p != '\n') ++p;
        } else if (IsLetter(c) || IsDigit(c) || c == '-') {
            // The run starts at the character already taken: "Mesh-01" counts as a name of 7,
            // while "-12" has no letter and is a number.
            const uint8_t* run = p - 1;
            bool name = IsLetter(c);
            while (p < end && (IsLetter(*p) || IsDigit(*p) || *p == '-')) name |= IsLetter(*p++);
            if (name && uint64_t(p - run) > longest) longest = uint32_t(p - run);
        }
    }
}

void ScanBinary(const uint8_t* p, const uint8_t* end, size_t floatSize, ChildCount& count, uint32_t& longest)
{
    // The binary tokens that carry data or open and close an object, by their numbers in the format.
    enum : uint16_t { Name = 1, String = 2, Integer = 3, Guid = 5 };
    enum : uint16_t { IntegerList = 6, FloatList = 7, OBrace = 10, CBrace = 11 };
    // skip bytes of data, false when the file ends first
    auto skip = [&](uint64_t bytes) {
        // The byte count is 64-bit, so n times 8 for a float list cannot wrap before it is
        // compared with what is left.
        if (bytes > uint64_t(end - p)) return false;
        p += bytes;
        return true;
    };
    // Fewer than two bytes cannot hold a token, so the walk ends there.
    while (end - p >= 2) {
        const uint16_t token = uint16_t(p[0] | p[1] << 8);
        p += 2;
        uint32_t n = 0;
        // Only names, strings and the two lists carry a 4-byte count after the token; a count cut
        // off by the end stops the scan.
        const bool counted = token == Name || token == String || token == IntegerList || token == FloatList;
        if (counted) {
            if (end - p < 4) return;
            n = XU32(p);
            p += 4;
        }
        bool more = true;
        switch (token) {
        case Name:
            // A name's length counts only when all its bytes are present.
            if ((more = skip(n)) && n > longest) longest = n;
            break;
        case String: more = skip(n); break;
        case Integer: more = skip(4); break;
        case Guid: more = skip(16); break;
        case IntegerList: more = skip(uint64_t(n) * 4); break;
        case FloatList: more = skip(uint64_t(n) * floatSize); break;
        case OBrace: count.Open(); break;
        case CBrace: count.Close(); break;
        default: break; // punctuation and keywords carry no data
        }
        // Data that runs past the end stops the scan, keeping what was counted so far.
        if (!more) return;
    }
}

} // namespace

bool ScanXFile(const void* data, size_t size, XFileShape& out)
{
    out = XFileShape();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The 16-byte header has "xof " at 0, the form at 8 and the float size at 12.
    if (!p || size < 16 || std::memcmp(p, "xof ", 4) != 0) return false;
    const bool text = std::memcmp(p + 8, "txt ", 4) == 0, binary = std::memcmp(p + 8, "bin ", 4) == 0;
    if (!text && !binary) return false;
    // The counter writes straight into out.mostChildren, so out fills as the scan goes.
    ChildCount count(out.mostChildren);
    if (!count.Ready()) return false;
    if (text) {
        ScanText(p + 16, p + size, count, out.longestName);
    } else {
        // "0064" in the header makes each item of a float list 8 bytes; any other value makes it
        // 4.
        ScanBinary(p + 16, p + size, std::memcmp(p + 12, "0064", 4) == 0 ? 8 : 4, count, out.longestName);
    }
    return true;
}

} // namespace zyk::formats
