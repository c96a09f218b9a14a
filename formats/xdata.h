// Data records of DirectX `.x` file objects, as the file API hands them out: one block
// of packed little-endian 32-bit fields per object, laid out by the object's template.
//
// The readers take the block and the size that came with it and check every count
// against the bytes actually present before anything is read: a record whose counts
// do not fit its block is refused. They never read outside the block, never allocate
// and never throw. Nothing here needs the block to be aligned.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zyk::formats {

// Mesh: nVertices, nVertices x (x, y, z) floats, nFaces, then nFaces faces, each a
// count n followed by n vertex indices.
struct XMeshRecord {
    uint32_t vertexCount = 0;
    const uint8_t* positions = nullptr; // vertexCount x 12 bytes
    uint32_t faceCount = 0;
    const uint8_t* faces = nullptr; // the face array
    size_t faceBytes = 0;           // its size in bytes
    // Triangle-list indices that fanning every face gives: (n - 2) x 3 for each face
    // of three or more indices. At most 3/4 of the block's size, so never overflows.
    size_t triangleIndexCount = 0;
};

// MeshMaterialList: nMaterials, nFaceIndexes, nFaceIndexes material indices.
struct XMaterialListRecord {
    uint32_t materialCount = 0;
    uint32_t faceIndexCount = 0;
    const uint8_t* faceIndexes = nullptr; // faceIndexCount x 4 bytes
};

// A count followed by that many items of a fixed size: the normals of MeshNormals
// (12 bytes each; what follows them is not looked at) and the coordinates of
// MeshTextureCoords (8 bytes each).
struct XArrayRecord {
    uint32_t count = 0;
    const uint8_t* items = nullptr;
};

// Material: faceColor RGBA, power, specularColor RGB, emissiveColor RGB.
struct XMaterialRecord {
    float faceColor[4] = {};
    float power = 0;
    float specular[3] = {};
    float emissive[3] = {};
};

inline constexpr size_t kXMaterialSize = 44;
inline constexpr size_t kXMatrixSize = 64;
inline constexpr size_t kXNormalSize = 12;
inline constexpr size_t kXTextureCoordSize = 8;

// Each returns false, leaving `out` at its defaults, when the block is null or does not
// hold what its counts say.
bool ReadXMesh(const void* data, size_t size, XMeshRecord& out);
bool ReadXMaterialList(const void* data, size_t size, XMaterialListRecord& out);
bool ReadXArray(const void* data, size_t size, size_t itemSize, XArrayRecord& out);
// Takes the first 44 bytes; more is allowed (a material's optional members follow).
bool ReadXMaterial(const void* data, size_t size, XMaterialRecord& out);

// What one walk over a whole `.x` file finds, for the file API's limits on it.
struct XFileShape {
    // The most child objects (inline data objects and references alike) that any one
    // object holds: the braces nested directly inside an object's braces. Top-level
    // objects are no one's children.
    uint32_t mostChildren = 0;
    // The longest name: in the text form a run of letters, digits, '_' and '-' with a
    // letter or '_' in it (a run of digits alone is a number), in the binary form the
    // length of a name token.
    uint32_t longestName = 0;
};

// Walks the text form (strings and comments skipped) or the binary form (the data of
// names, strings, GUIDs and number lists skipped). False, with `out` at its defaults, for
// another form (a compressed one), bytes that are no `.x` file, or no memory for the count
// of open objects (it allocates, and never throws); a file cut short counts what it holds.
bool ScanXFile(const void* data, size_t size, XFileShape& out);

// Little-endian field reads at a byte address.
uint32_t XU32(const uint8_t* p);
float XF32(const uint8_t* p);

} // namespace zyk::formats
