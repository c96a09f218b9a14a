// CXFileObject: a node's geometry, materials, normals and matrix, its children, and its draw.
#include "xfileobject.h"
#include "devicestate.h"
#include "texturestore.h"
#include "math/math3d.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr DWORD kVertexFormat = D3DFVF_VERTEX; // 0x112: position, normal, one uv pair

// Only diffuse and ambient are set to opaque white; the memset leaves specular, emissive and power
// at zero.
D3DMATERIAL7 WhiteMaterial()
{
    D3DMATERIAL7 m;
    memset(&m, 0, sizeof m);
    m.diffuse.r = m.diffuse.g = m.diffuse.b = m.diffuse.a = 1.0f;
    m.ambient.r = m.ambient.g = m.ambient.b = m.ambient.a = 1.0f;
    return m;
}

} // namespace

namespace {

using zyk::math::Identity;
using Vec = zyk::math::Vector;
Vec Position(const D3DVERTEX& v) { return {v.x, v.y, v.z}; }

} // namespace

// Each face takes 1 + n DWORDs, its count and then its indices, so with faces {3, a, b, c} then
// {4, ...} face 1 starts four DWORDs in.
const DWORD* SkipXFileFaces(const DWORD* faceData, DWORD k)
{
    for (DWORD f = 0; f < k; ++f) faceData += 1 + faceData[0];
    return faceData;
}

// A fan of n indices gives n - 2 triangles, so a quad gives 6 indices and a pentagon 9, while
// counts below three add nothing. The sum runs in 64 bits and is capped at 0xFFFFFFFF rather than
// wrapping.
DWORD CountXFileIndices(const DWORD* faceData, DWORD numFaces)
{
    uint64_t total = 0;
    for (DWORD f = 0; f < numFaces; ++f) {
        const DWORD n = faceData[0];
        if (n >= 3) total += uint64_t(n - 2) * 3;
        faceData += 1 + n;
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(total);
}

CXFileObject::CXFileObject(const char* nodeName)
    : next(nullptr), child(nullptr), matrix(Identity()), isMesh(FALSE), numVertices(0), vertices(nullptr),
      numIndices(0), indices(nullptr), numMaterials(0), hasAlpha(FALSE)
{
    lstrcpynA(name, nodeName ? nodeName : "", sizeof name);
    // Zeroing every slot gives empty names, empty runs and no texture uses, which the destructor
    // and SetMaterialData rely on; only slot 0 then gets the white material.
    memset(materials, 0, sizeof materials);
    materials[0].material = WhiteMaterial();
}

CXFileObject::~CXFileObject()
{
    // Deleting the child also deletes the child's own sibling chain, through the loop below in its
    // destructor.
    delete child;
    child = nullptr;
    // The sibling chain is deleted in a loop: a chain of any length costs no stack.
    CXFileObject* sibling = next;
    next = nullptr;
    while (sibling) {
        CXFileObject* after = sibling->next;
        // The link is cut before the delete, so that the sibling's own destructor finds no chain
        // to walk a second time.
        sibling->next = nullptr;
        delete sibling;
        sibling = after;
    }
    for (XFileMaterialSlot& slot : materials) {
        if (slot.holdsTexture) DestroyTexture(slot.textureName);
        slot.holdsTexture = FALSE;
    }
    delete[] vertices;
    vertices = nullptr;
    delete[] indices;
    indices = nullptr;
}

HRESULT CXFileObject::SetMeshGeometry(const float* positions, DWORD vertexCount, const DWORD* faceData, DWORD numFaces)
{
    // All of the earlier mesh goes first, so an allocation that fails below leaves zero counts
    // that match null arrays; isMesh is set even then.
    delete[] vertices;
    vertices = nullptr;
    numVertices = 0;
    delete[] indices;
    indices = nullptr;
    numIndices = 0;
    for (XFileMaterialSlot& slot : materials) slot.indexCount = 0;
    numMaterials = 0;
    isMesh = TRUE;

    if (vertexCount) {
        vertices = new (std::nothrow) D3DVERTEX[vertexCount];
        if (!vertices) return E_OUTOFMEMORY;
        memset(vertices, 0, sizeof(D3DVERTEX) * vertexCount);
        for (DWORD i = 0; i < vertexCount; ++i) {
            vertices[i].x = positions[3 * i];
            vertices[i].y = positions[3 * i + 1];
            vertices[i].z = positions[3 * i + 2];
        }
        numVertices = vertexCount;
    }
    // Only room is made here: the index list stays unfilled until AddFace writes it, and
    // numIndices is its capacity.
    const DWORD count = faceData ? CountXFileIndices(faceData, numFaces) : 0;
    if (count) {
        indices = new (std::nothrow) WORD[count];
        if (!indices) return E_OUTOFMEMORY;
        numIndices = count;
    }
    return S_OK;
}

// The runs lie back to back from the start of indices, in slot order, so their sum is where the
// filled part ends.
DWORD CXFileObject::UsedIndices() const
{
    DWORD used = 0;
    for (const XFileMaterialSlot& slot : materials) used += slot.indexCount;
    return used;
}

HRESULT CXFileObject::AddFace(DWORD slot, const DWORD* faceData, DWORD numFaces)
{
    if (slot >= kXFileMaxMaterials || !faceData) return S_OK;
    if (numMaterials < slot + 1) numMaterials = slot + 1;

    // Where the slot's run ends, and what follows it (runs of higher slots).
    DWORD end = 0;
    // end is the index just past this slot's run, and used is the end of all runs. Example: slot 0
    // holds 3 indices and slot 1 holds 6; a quad (need 6) added to slot 0 gives end 3 and used 9,
    // moves indices 3..8 to 9..14, and writes its two triangles at 3..8.
    for (DWORD s = 0; s <= slot; ++s) end += materials[s].indexCount;
    DWORD used = UsedIndices();

    const DWORD* face = faceData;
    for (DWORD f = 0; f < numFaces; ++f, face += 1 + face[0]) {
        const DWORD n = face[0];
        const DWORD* ids = face + 1;
        if (n < 3) continue;
        bool inside = true;
        for (DWORD j = 0; j < n && inside; ++j) inside = ids[j] < numVertices;
        if (!inside) continue;
        const uint64_t need = uint64_t(n - 2) * 3;
        // used never exceeds numIndices, so the unsigned difference is the room that is left.
        if (!indices || need > numIndices - used) continue;
        // Make room after the slot's run when higher slots already have theirs.
        if (used > end) memmove(indices + end + need, indices + end, (used - end) * sizeof(WORD));
        WORD* out = indices + end;
        for (DWORD j = 2; j < n; ++j) {
            *out++ = static_cast<WORD>(ids[0]);
            *out++ = static_cast<WORD>(ids[j - 1]);
            *out++ = static_cast<WORD>(ids[j]);
        }
        // end moves forward so that later faces of this call follow the ones just written.
        end += static_cast<DWORD>(need);
        used += static_cast<DWORD>(need);
        materials[slot].indexCount += static_cast<DWORD>(need);
    }
    return S_OK;
}

HRESULT CXFileObject::SetMaterialData(DWORD slot, const D3DMATERIAL7& material, const char* textureName)
{
    if (slot >= kXFileMaxMaterials) return S_OK;
    XFileMaterialSlot& s = materials[slot];
    // The texture is registered before the old use is dropped, so that a slot given the
    // same name again never lets the record go in between.
    BOOL holds = FALSE;
    if (textureName && *textureName) holds = SUCCEEDED(CreateTextureFromFile(textureName, 0, 0));
    if (s.holdsTexture) DestroyTexture(s.textureName);
    s.material = material;
    lstrcpynA(s.textureName, textureName ? textureName : "", sizeof s.textureName);
    s.holdsTexture = holds;
    // Nothing here clears hasAlpha, so a single slot below 1.0 sends every slot of the node to the
    // blended pass.
    if (material.diffuse.a < 1.0f) hasAlpha = TRUE;
    return S_OK;
}

HRESULT CXFileObject::SetNormals(const float* normals)
{
    // normals must hold 3 × numVertices floats, and SetMeshGeometry must come first because it
    // makes the vertices.
    if (!vertices || !normals) return E_FAIL;
    for (DWORD i = 0; i < numVertices; ++i) {
        vertices[i].nx = normals[3 * i];
        vertices[i].ny = normals[3 * i + 1];
        vertices[i].nz = normals[3 * i + 2];
    }
    return S_OK;
}

HRESULT CXFileObject::SetTextureCoords(const float* coords)
{
    if (!vertices || !coords) return E_FAIL;
    for (DWORD i = 0; i < numVertices; ++i) {
        vertices[i].tu = coords[2 * i];
        vertices[i].tv = coords[2 * i + 1];
    }
    return S_OK;
}

HRESULT CXFileObject::SetMatrix(const float* m)
{
    if (!m) return E_INVALIDARG;
    memcpy(&matrix, m, sizeof matrix);
    return S_OK;
}

HRESULT CXFileObject::ComputeNormals()
{
    if (!vertices) return S_OK;
    Vec* sums = new (std::nothrow) Vec[numVertices];
    if (!sums) return E_OUTOFMEMORY;
    for (DWORD i = 0; i < numVertices; ++i) sums[i] = {0, 0, 0};

    const DWORD used = UsedIndices();
    // Only the filled part of the list is read, three indices per triangle; AddFace has already
    // checked every index against numVertices.
    for (DWORD t = 0; t + 2 < used; t += 3) {
        const WORD i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        const Vec p0 = Position(vertices[i0]), p1 = Position(vertices[i1]), p2 = Position(vertices[i2]);
        // Each triangle adds its unit normal, so large and small triangles weigh the same; the
        // normal's direction follows the winding i0, i1, i2.
        const Vec n = zyk::math::Cross(p1 - p0, p2 - p1);
        const float len = zyk::math::Length(n);
        if (!(len > 0) || !std::isfinite(len)) continue; // a degenerate triangle adds nothing
        for (WORD i : {i0, i1, i2}) {
            sums[i].x += n.x / len;
            sums[i].y += n.y / len;
            sums[i].z += n.z / len;
        }
    }
    for (DWORD i = 0; i < numVertices; ++i) {
        Vec n = sums[i];
        float len = zyk::math::Length(n);
        // A sum shorter than 0.1 comes from a vertex with no triangles, or with triangles whose
        // normals cancel, such as two faces of opposite winding; that vertex gets (0, 0, 1). The
        // negated test also catches NaN.
        if (!(len >= 0.1f) || !std::isfinite(len)) {
            n = {0, 0, 1};
            len = 1;
        }
        vertices[i].nx = n.x / len;
        vertices[i].ny = n.y / len;
        vertices[i].nz = n.z / len;
    }
    delete[] sums;
    return S_OK;
}

HRESULT CXFileObject::AddChild(CXFileObject* node)
{
    if (!node) return E_INVALIDARG;
    // A second or later child goes at the end of the first child's sibling chain.
    if (!child) {
        child = node;
        return S_OK;
    }
    return child->AddNext(node);
}

HRESULT CXFileObject::AddNext(CXFileObject* node)
{
    if (!node) return E_INVALIDARG;
    // The walk costs time in proportion to the length of the chain.
    CXFileObject* last = this;
    while (last->next) last = last->next;
    last->next = node;
    return S_OK;
}

HRESULT CXFileObject::GetMeshGeometry(D3DVERTEX** vertexList, DWORD* vertexCount, WORD** indexList, DWORD* indexCount)
{
    if (vertexList) *vertexList = vertices;
    if (vertexCount) *vertexCount = numVertices;
    if (indexList) *indexList = indices;
    // indexCount is the capacity; the filled part is the sum of the slots' runs.
    if (indexCount) *indexCount = numIndices;
    return S_OK;
}

void CXFileObject::RenderMesh(DeviceState& state, BOOL alphaPass)
{
    // run moves past every slot's run, drawn or not, so each slot reads its indices where AddFace
    // put them.
    WORD* run = indices;
    for (DWORD s = 0; s < numMaterials && s < kXFileMaxMaterials; ++s) {
        XFileMaterialSlot& slot = materials[s];
        if (!slot.indexCount) continue;
        // The pass test is made per node: either every slot of the node draws in this pass, or
        // none does.
        if (!hasAlpha == !alphaPass) {
            if (slot.textureName[0]) {
                if (FAILED(state.SetTexture(HoldTextureSurface(slot.textureName, state.Device()).Get())))
                    OutputDebugStringA("ZYK: (ERROR) Failed to Set Texture for X-File.\n");
            }
            state.SetMaterial(slot.material);
            if (FAILED(state.DrawIndexed(D3DPT_TRIANGLELIST, kVertexFormat, vertices, numVertices, run, slot.indexCount,
                                         0)))
                OutputDebugStringA("ZYK: X-File Rendering --> (Error) DrawIndexedPrimitive Failed.");
        }
        run += slot.indexCount;
    }
}

void CXFileObject::Render(DeviceState& state, BOOL alphaPass)
{
    // Siblings in a loop, children by recursion: the stack grows with the nesting only.
    for (CXFileObject* node = this; node; node = node->next) {
        // A mesh node draws only itself; its children are not visited.
        if (node->isMesh) {
            node->RenderMesh(state, alphaPass);
        } else if (node->child) {
            // The parent's world is restored after the subtree, so each following sibling draws
            // under it and not under this frame.
            const D3DMATRIX saved = state.World();
            state.SetWorld(zyk::math::Multiply(node->matrix, saved));
            node->child->Render(state, alphaPass);
            state.SetWorld(saved);
        }
    }
}
