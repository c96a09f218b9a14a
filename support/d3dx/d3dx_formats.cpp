// Surface formats: D3DX formats <-> DirectDraw pixel formats, and the formats a
// device supports for each surface class.
#include "d3dx.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace d3dx_detail;

namespace {

// The DirectDraw pixel format of each D3DX format. The four masks are the
// DDPIXELFORMAT unions in order: R/stencil depth/luminance/Du, G/z/Dv,
// B/stencil/bump luminance, alpha.
struct FormatInfo {
    D3DX_SURFACEFORMAT format;
    DWORD flags;
    DWORD fourCC;
    DWORD bits;
    DWORD mask1, mask2, mask3, mask4;
};

constexpr DWORD kRGBA = DDPF_RGB | DDPF_ALPHAPIXELS;
constexpr DWORD kZS = DDPF_ZBUFFER | DDPF_STENCILBUFFER;
constexpr DWORD kBumpL = DDPF_BUMPDUDV | DDPF_BUMPLUMINANCE;

// Rows for z and stencil formats keep the z mask in mask2, the stencil bit depth in mask1 and the
// stencil mask in mask3. For example, Z24S8 is bits 32, mask1 8, mask2 0xFFFFFF00, mask3 0xFF.
// FourCC rows leave bits and masks at zero, so they are found only through their fourCC code.
const FormatInfo kFormats[] = {
    {D3DX_SF_R8G8B8, DDPF_RGB, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DX_SF_A8R8G8B8, kRGBA, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {D3DX_SF_X8R8G8B8, DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DX_SF_R5G6B5, DDPF_RGB, 0, 16, 0xF800, 0x7E0, 0x1F, 0},
    {D3DX_SF_R5G5B5, DDPF_RGB, 0, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {D3DX_SF_PALETTE4, DDPF_RGB | DDPF_PALETTEINDEXED4, 0, 4, 0, 0, 0, 0},
    {D3DX_SF_PALETTE8, DDPF_RGB | DDPF_PALETTEINDEXED8, 0, 8, 0, 0, 0, 0},
    {D3DX_SF_A1R5G5B5, kRGBA, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {D3DX_SF_X4R4G4B4, DDPF_RGB, 0, 16, 0xF00, 0xF0, 0xF, 0},
    {D3DX_SF_A4R4G4B4, kRGBA, 0, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {D3DX_SF_L8, DDPF_LUMINANCE, 0, 8, 0xFF, 0, 0, 0},
    {D3DX_SF_A8L8, DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 0, 16, 0xFF, 0, 0, 0xFF00},
    {D3DX_SF_U8V8, DDPF_BUMPDUDV, 0, 16, 0xFF, 0xFF00, 0, 0},
    {D3DX_SF_U5V5L6, kBumpL, 0, 16, 0x1F, 0x3E0, 0xFC00, 0},
    {D3DX_SF_U8V8L8, kBumpL, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {D3DX_SF_UYVY, DDPF_FOURCC, MAKEFOURCC('U', 'Y', 'V', 'Y'), 0, 0, 0, 0, 0},
    {D3DX_SF_YUY2, DDPF_FOURCC, MAKEFOURCC('Y', 'U', 'Y', '2'), 0, 0, 0, 0, 0},
    {D3DX_SF_DXT1, DDPF_FOURCC, MAKEFOURCC('D', 'X', 'T', '1'), 0, 0, 0, 0, 0},
    {D3DX_SF_DXT3, DDPF_FOURCC, MAKEFOURCC('D', 'X', 'T', '3'), 0, 0, 0, 0, 0},
    {D3DX_SF_DXT5, DDPF_FOURCC, MAKEFOURCC('D', 'X', 'T', '5'), 0, 0, 0, 0, 0},
    {D3DX_SF_R3G3B2, DDPF_RGB, 0, 8, 0xE0, 0x1C, 0x3, 0},
    {D3DX_SF_A8, DDPF_ALPHA, 0, 8, 0, 0, 0, 0},
    {D3DX_SF_Z16S0, DDPF_ZBUFFER, 0, 16, 0, 0xFFFF, 0, 0},
    {D3DX_SF_Z32S0, DDPF_ZBUFFER, 0, 32, 0, 0xFFFFFFFF, 0, 0},
    {D3DX_SF_Z15S1, kZS, 0, 16, 1, 0xFFFE, 0x1, 0},
    {D3DX_SF_Z24S8, kZS, 0, 32, 8, 0xFFFFFF00, 0xFF, 0},
    {D3DX_SF_S1Z15, kZS, 0, 16, 1, 0x7FFF, 0x8000, 0},
    {D3DX_SF_S8Z24, kZS, 0, 32, 8, 0xFFFFFF, 0xFF000000, 0},
};

// Linear search of the table. It returns a pointer into the static table, or nullptr for any
// format without a row, which includes D3DX_SF_UNKNOWN.
const FormatInfo* Info(D3DX_SURFACEFORMAT format)
{
    for (const FormatInfo& f : kFormats)
        if (f.format == format) return &f;
    return nullptr;
}

// The format whose bit count and masks equal these, among those with flags.
D3DX_SURFACEFORMAT MatchMasks(DWORD flags, DWORD bits, DWORD m1, DWORD m2, DWORD m3, DWORD m4)
{
    // Every field must be exactly equal, flags included, so a pixel format with extra flag bits
    // finds nothing. For example, flags DDPF_RGB, bits 16 and masks 0xF800, 0x7E0, 0x1F, 0 give
    // D3DX_SF_R5G6B5.
    for (const FormatInfo& f : kFormats) {
        if (f.flags == flags && f.bits == bits && f.mask1 == m1 && f.mask2 == m2 && f.mask3 == m3 && f.mask4 == m4)
            return f.format;
    }
    return D3DX_SF_UNKNOWN;
}

// Adds format to list once.
void AddOnce(std::vector<D3DX_SURFACEFORMAT>& list, D3DX_SURFACEFORMAT format)
{
    // D3DX_SF_UNKNOWN is dropped, so formats that D3DXMakeSurfaceFormat cannot name never reach a
    // list. push_back can throw bad_alloc, which the callbacks and D3DXGetSurfaceFormat catch.
    if (format != D3DX_SF_UNKNOWN && std::find(list.begin(), list.end(), format) == list.end()) list.push_back(format);
}

// Passed as the context pointer of an enumeration. failed records a thrown exception, so the
// caller returns D3DXERR_NOMEMORY rather than an enumeration error.
struct FormatSink {
    std::vector<D3DX_SURFACEFORMAT>* color;
    // Used only by TextureCallback; LoadDepthFormats leaves it null.
    std::vector<D3DX_SURFACEFORMAT>* bump;
    bool failed = false;
};

HRESULT WINAPI DepthCallback(LPDDPIXELFORMAT pf, LPVOID ctx)
{
    auto* sink = static_cast<FormatSink*>(ctx);
    // The exception is caught here so it does not cross the callback into Direct3D.
    // D3DENUMRET_CANCEL stops the enumeration.
    try {
        if (pf) AddOnce(*sink->color, D3DXMakeSurfaceFormat(pf));
    } catch (...) {
        sink->failed = true;
        return D3DENUMRET_CANCEL;
    }
    return D3DENUMRET_OK;
}

HRESULT WINAPI TextureCallback(LPDDPIXELFORMAT pf, LPVOID ctx)
{
    auto* sink = static_cast<FormatSink*>(ctx);
    // A null format is skipped, but the enumeration goes on.
    if (!pf) return D3DENUMRET_OK;
    try {
        // Formats flagged DDPF_BUMPDUDV go to the bump list; all others go to the colour list.
        AddOnce((pf->dwFlags & DDPF_BUMPDUDV) ? *sink->bump : *sink->color, D3DXMakeSurfaceFormat(pf));
    } catch (...) {
        sink->failed = true;
        return D3DENUMRET_CANCEL;
    }
    return D3DENUMRET_OK;
}

HRESULT LoadDepthFormats(Device& device)
{
    // Cached on the device. depthKnown is set only after a whole enumeration succeeds, so a failed
    // attempt is tried again on the next call.
    if (device.depthKnown) return S_OK;
    IDirectDraw7* dd = nullptr;
    IDirect3D7* d3d = nullptr;
    // Each step runs only if every step before it succeeded. The releases below then drop whatever
    // was obtained.
    HRESULT hr = SharedDirectDraw(device, &dd);
    if (SUCCEEDED(hr)) hr = dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d));
    std::vector<D3DX_SURFACEFORMAT> formats;
    FormatSink sink{&formats, nullptr};
    if (SUCCEEDED(hr)) hr = d3d->EnumZBufferFormats(device.d3dGuid, DepthCallback, &sink);
    SafeRelease(d3d);
    SafeRelease(dd);
    // An exception in the callback is reported as no memory, ahead of whatever the enumeration
    // returned.
    if (sink.failed) return D3DXERR_NOMEMORY;
    if (FAILED(hr)) return D3DXERR_ENUMFORMATSFAILED;
    // The device's list changes only on success.
    device.depthFormats = std::move(formats);
    device.depthKnown = true;
    return S_OK;
}

// Texture formats are the device's: this makes a small device to ask, on a DirectDraw
// object of its own that it releases before it returns.
HRESULT LoadTextureFormats(Device& device)
{
    if (device.texturesKnown) return S_OK;
    IDirectDraw7* dd = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirect3DDevice7* d3ddev = nullptr;
    HRESULT hr = OwnDirectDraw(device, &dd);
    if (SUCCEEDED(hr)) hr = dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d));
    if (SUCCEEDED(hr)) {
        DDSURFACEDESC2 sd = {};
        sd.dwSize = sizeof(sd);
        // An 8 x 8 offscreen surface with the 3D-device cap, which serves only as the render
        // target of the temporary device that enumerates.
        sd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        sd.dwWidth = sd.dwHeight = 8;
        sd.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        if (SoftwareLevel(device.hwLevel)) sd.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
        hr = dd->CreateSurface(&sd, &target, nullptr);
    }
    if (SUCCEEDED(hr)) hr = d3d->CreateDevice(device.d3dGuid, target, &d3ddev);
    std::vector<D3DX_SURFACEFORMAT> color, bump;
    FormatSink sink{&color, &bump};
    if (SUCCEEDED(hr)) hr = d3ddev->EnumTextureFormats(TextureCallback, &sink);
    // Released in the reverse order of creation.
    SafeRelease(d3ddev);
    SafeRelease(target);
    SafeRelease(d3d);
    SafeRelease(dd);
    if (sink.failed) return D3DXERR_NOMEMORY;
    if (FAILED(hr)) return D3DXERR_ENUMFORMATSFAILED;
    // Colour and bump formats are kept apart so that D3DXGetSurfaceFormat can add either class on
    // its own.
    device.textureFormats = std::move(color);
    device.bumpFormats = std::move(bump);
    device.texturesKnown = true;
    return S_OK;
}

// Appends render-target formats for one bit depth: the mode's if it gives one, otherwise that of
// the current display mode.
HRESULT RenderFormats(const Device& device, const D3DX_VIDMODE* mode, std::vector<D3DX_SURFACEFORMAT>& out)
{
    IDirectDraw7* dd = nullptr;
    HRESULT hr = SharedDirectDraw(device, &dd);
    if (FAILED(hr)) return hr;
    DDSURFACEDESC2 current = {};
    current.dwSize = sizeof(current);
    hr = dd->GetDisplayMode(&current);
    // Only the mode descriptor is needed, so the DirectDraw object is released at once.
    dd->Release();
    if (FAILED(hr)) return hr;

    DWORD bpp = current.ddpfPixelFormat.dwRGBBitCount;
    // A bpp of 0 or D3DX_DEFAULT keeps the current display depth.
    if (mode && mode->bpp != 0 && mode->bpp != D3DX_DEFAULT) bpp = mode->bpp;
    // A depth that the device cannot render to appends nothing and is not an error; an empty list
    // later gives D3DXERR_NOMATCHFOUND.
    if (!(device.caps.dwDeviceRenderBitDepth & DepthBit(bpp))) return S_OK;
    // At the display's own depth, the display's exact format is offered. If the table does not
    // know it, AddOnce appends nothing and the fixed choices below are used.
    if (bpp == current.ddpfPixelFormat.dwRGBBitCount) {
        AddOnce(out, D3DXMakeSurfaceFormat(&current.ddpfPixelFormat));
        if (!out.empty()) return S_OK;
    }
    // At 16 bpp, R5G6B5 comes before R5G5B5, so index 0 is R5G6B5. Depths other than 32, 24, 16
    // and 8 add nothing.
    switch (bpp) {
    case 32: AddOnce(out, D3DX_SF_X8R8G8B8); break;
    case 24: AddOnce(out, D3DX_SF_R8G8B8); break;
    case 16:
        AddOnce(out, D3DX_SF_R5G6B5);
        AddOnce(out, D3DX_SF_R5G5B5);
        break;
    case 8: AddOnce(out, D3DX_SF_PALETTE8); break;
    default: break;
    }
    return S_OK;
}

} // namespace

HRESULT D3DXMakeDDPixelFormat(D3DX_SURFACEFORMAT d3dxFormat, DDPIXELFORMAT* pddpf)
{
    if (!pddpf) return D3DXERR_NULLPOINTER;
    const FormatInfo* f = Info(d3dxFormat);
    // D3DX_SF_UNKNOWN and formats without a row both give this error.
    if (!f) return D3DXERR_INVALIDPARAMETER;
    // Zeroed first, so the union fields that the row does not set read as 0.
    memset(pddpf, 0, sizeof(*pddpf));
    pddpf->dwSize = sizeof(*pddpf);
    pddpf->dwFlags = f->flags;
    pddpf->dwFourCC = f->fourCC;
    pddpf->dwRGBBitCount = f->bits;
    pddpf->dwRBitMask = f->mask1;
    pddpf->dwGBitMask = f->mask2;
    pddpf->dwBBitMask = f->mask3;
    pddpf->dwRGBAlphaBitMask = f->mask4;
    return S_OK;
}

// Flags are tested in a fixed order: FourCC, palettes, z buffer, bump, luminance, RGB, then alpha
// only. The order matters because the palette rows also carry DDPF_RGB.
D3DX_SURFACEFORMAT D3DXMakeSurfaceFormat(const DDPIXELFORMAT* pddpf)
{
    if (!pddpf) return D3DX_SF_UNKNOWN;
    const DDPIXELFORMAT& pf = *pddpf;
    const DWORD flags = pf.dwFlags;
    if (flags & DDPF_FOURCC) {
        for (const FormatInfo& f : kFormats)
            if (f.fourCC && f.fourCC == pf.dwFourCC) return f.format;
        return D3DX_SF_UNKNOWN;
    }
    if (flags & DDPF_PALETTEINDEXED8) return D3DX_SF_PALETTE8;
    if (flags & DDPF_PALETTEINDEXED4) return D3DX_SF_PALETTE4;
    if (flags & DDPF_ZBUFFER) {
        const DWORD bits = pf.dwZBufferBitDepth;
        // A stencil flag with zero stencil depth is treated as a plain z buffer.
        if ((flags & DDPF_STENCILBUFFER) && pf.dwStencilBitDepth) {
            // The same 32 bits match Z24S8 when the z mask is 0xFFFFFF00 and the stencil mask is
            // 0xFF, and match S8Z24 when the masks are swapped.
            return MatchMasks(kZS, bits, pf.dwStencilBitDepth, pf.dwZBitMask, pf.dwStencilBitMask, 0);
        }
        // A 32-bit depth buffer whose z bits do not fill it (24 of 32) is still Z32S0.
        if (bits == 16) return D3DX_SF_Z16S0;
        if (bits == 32) return D3DX_SF_Z32S0;
        return D3DX_SF_UNKNOWN;
    }
    if (flags & DDPF_BUMPDUDV) {
        // Only the two bump flags are kept, so MatchMasks compares them against the U8V8 rows
        // (DDPF_BUMPDUDV) or the kBumpL rows.
        const DWORD kind = flags & kBumpL;
        // The luminance mask counts only when the luminance flag is set.
        const DWORD lum = (flags & DDPF_BUMPLUMINANCE) ? pf.dwBumpLuminanceBitMask : 0;
        D3DX_SURFACEFORMAT f = MatchMasks(kind, pf.dwBumpBitCount, pf.dwBumpDuBitMask, pf.dwBumpDvBitMask, lum, 0);
        // U8V8L8 also comes packed in 24 bits.
        if (f == D3DX_SF_UNKNOWN && kind == kBumpL && pf.dwBumpBitCount == 24)
            f = MatchMasks(kind, 32, pf.dwBumpDuBitMask, pf.dwBumpDvBitMask, lum, 0);
        return f;
    }
    // The alpha flag is rebuilt from the mask, so DDPF_ALPHAPIXELS with a zero alpha mask matches
    // opaque rows. For example, 32-bit RGB with alpha mask 0 gives X8R8G8B8.
    const DWORD alpha = (flags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0;
    const DWORD alphaFlag = alpha ? DDPF_ALPHAPIXELS : 0;
    // Luminance is tested before RGB, and a luminance format's masks are compared as L in mask1
    // and alpha in mask4.
    if (flags & DDPF_LUMINANCE) {
        return MatchMasks(DDPF_LUMINANCE | alphaFlag, pf.dwLuminanceBitCount, pf.dwLuminanceBitMask, 0, 0, alpha);
    }
    if (flags & DDPF_RGB) {
        return MatchMasks(DDPF_RGB | alphaFlag, pf.dwRGBBitCount, pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask, alpha);
    }
    // Only an 8-bit alpha-only format is named.
    if ((flags & DDPF_ALPHA) && pf.dwAlphaBitDepth == 8) return D3DX_SF_A8;
    return D3DX_SF_UNKNOWN;
}

// Builds one list from the requested classes, in the order render target, depth, colour texture,
// bump map, with no duplicates, and returns the entry at surfaceIndex. Callers can walk the
// indices up from 0 until D3DXERR_NOMATCHFOUND.
HRESULT D3DXGetSurfaceFormat(DWORD deviceIndex, const D3DX_VIDMODE* pMode, DWORD surfClassFlags, DWORD surfaceIndex,
                             D3DX_SURFACEFORMAT* pFormat)
{
    if (!pFormat) return D3DXERR_NULLPOINTER;
    const DWORD known = D3DX_SC_RENDERTARGET | D3DX_SC_DEPTHBUFFER | D3DX_SC_COLORTEXTURE | D3DX_SC_BUMPMAP;
    // Zero, or any class bit not listed above, is rejected.
    if (surfClassFlags == 0 || (surfClassFlags & ~known)) return D3DXERR_INVALIDPARAMETER;
    Lock lock;
    Device* device = nullptr;
    HRESULT hr = FindDevice(deviceIndex, &device, nullptr);
    if (FAILED(hr)) return hr;
    // Allocation failures in the lists are turned into D3DXERR_NOMEMORY.
    try {
        std::vector<D3DX_SURFACEFORMAT> list;
        if (surfClassFlags & D3DX_SC_RENDERTARGET) {
            hr = RenderFormats(*device, pMode, list);
            if (FAILED(hr)) return hr;
        }
        if (surfClassFlags & D3DX_SC_DEPTHBUFFER) {
            hr = LoadDepthFormats(*device);
            if (FAILED(hr)) return hr;
            for (D3DX_SURFACEFORMAT f : device->depthFormats) AddOnce(list, f);
        }
        if (surfClassFlags & (D3DX_SC_COLORTEXTURE | D3DX_SC_BUMPMAP)) {
            hr = LoadTextureFormats(*device);
            if (FAILED(hr)) return hr;
            if (surfClassFlags & D3DX_SC_COLORTEXTURE)
                for (D3DX_SURFACEFORMAT f : device->textureFormats) AddOnce(list, f);
            if (surfClassFlags & D3DX_SC_BUMPMAP)
                for (D3DX_SURFACEFORMAT f : device->bumpFormats) AddOnce(list, f);
        }
        // The index counts across the whole combined list. An empty list, or an index past its
        // end, finds no match.
        if (surfaceIndex >= list.size()) return D3DXERR_NOMATCHFOUND;
        *pFormat = list[surfaceIndex];
    } catch (const std::bad_alloc&) {
        return D3DXERR_NOMEMORY;
    }
    return S_OK;
}
