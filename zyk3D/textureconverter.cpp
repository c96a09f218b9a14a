// The texture store's converter (see textureconverter.h): images from resources and
// files, and texture surfaces made from them.
#include "textureconverter.h"
#include "texturepath.h"
#include "zyk3D.h"
#include "com/boundary.h"
#include "com/ptr.h"
#include "formats/tga.h"
#include "file/file.h"
#include "image/bitmapfile.h"
#include "image/pixels.h"
#include "image/texture.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

using zyk::com::Ptr;

namespace {

// Locks the whole surface, trying again for as long as the driver answers DDERR_WASSTILLDRAWING;
// any other result, success or failure, ends the loop and is returned.
HRESULT LockWaiting(IDirectDrawSurface7* surface, DDSURFACEDESC2& desc)
{
    HRESULT hr;
    do {
        // The description is cleared and its size set again on each try, because Lock needs dwSize
        // and a failed try may have written into the description.
        desc = {};
        desc.dwSize = sizeof desc;
        hr = surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    } while (hr == DDERR_WASSTILLDRAWING);
    return hr;
}

// A system-memory copy of the texture's description at another size, for staging.
HRESULT CreateStagingSurface(IDirectDraw7* dd, const DDSURFACEDESC2& texture, DWORD width, DWORD height,
                             Ptr<IDirectDrawSurface7>& out)
{
    // Starting from the texture's own description keeps its pixel format and texture stage, so the
    // staging copy has the same format as the texture; only the flags, caps and size are replaced.
    DDSURFACEDESC2 desc = texture;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    // The copy lives in system memory, where GDI or the CPU writes it before it is blitted into
    // the texture. The second to fourth caps words are cleared so that no placement flags of the
    // texture carry over.
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    desc.ddsCaps.dwCaps2 = 0;
    desc.ddsCaps.dwCaps3 = 0;
    desc.ddsCaps.dwCaps4 = 0;
    // The size is the image's, not the texture's; the later Blt with null rectangles stretches it
    // over the texture.
    desc.dwWidth = width;
    desc.dwHeight = height;
    return dd->CreateSurface(&desc, out.Out(), nullptr);
}

// The format the record's image wants on a device with these texture caps: its own depth
// unless a flag prefers 16 or 32 bits, a palette for 8 bits or fewer; a colour-keyed
// palette image wants alpha, and keeps its palette only where palettes carry alpha.
zyk::image::FormatWish WishOf(const CTextureContainer& record, DWORD textureCaps)
{
    zyk::image::FormatWish wish;
    // Example: a 24-bit record flagged TEXTUREFLAG_PREFER_16BIT wishes for 16 bits, and with
    // neither flag it keeps 24. The 16-bit flag is tested first, so it wins when both are set.
    wish.depth = record.bitsPerPixel;
    if (record.flags & TEXTUREFLAG_PREFER_16BIT)
        wish.depth = 16;
    else if (record.flags & TEXTUREFLAG_PREFER_32BIT)
        wish.depth = 32;
    wish.alpha = record.hasAlpha != FALSE;
    // The palette follows the record's own depth, not the preferred one: an 8-bit record flagged
    // PREFER_32BIT still wishes for a palette alongside depth 32.
    wish.palette = record.bitsPerPixel <= 8;
    // Example: an 8-bit image keyed white on a device without alpha palettes wishes for alpha and
    // no palette. A keyed image deeper than 8 bits keeps the alpha wish that hasAlpha gave it.
    if ((record.flags & (TEXTUREFLAG_WHITE_TRANSPARENT | TEXTUREFLAG_BLACK_TRANSPARENT)) && wish.palette) {
        wish.alpha = true;
        wish.palette = (textureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) != 0;
    }
    return wish;
}

// Holds the lock of the records' bitmaps while it lives: a bitmap selected into a device
// context to be copied out of.
class BitmapTurn {
public:
    // Construction enters the one process-wide critical section and destruction leaves it, so a
    // scope holding a BitmapTurn runs alone with respect to every other BitmapTurn.
    BitmapTurn() { EnterCriticalSection(&Lock()); }
    ~BitmapTurn() { LeaveCriticalSection(&Lock()); }
    BitmapTurn(const BitmapTurn&) = delete;
    BitmapTurn& operator=(const BitmapTurn&) = delete;

private:
    static CRITICAL_SECTION& Lock()
    {
        // The section is set up by a function-local static initializer, which C++ runs once even
        // when the first calls come at the same time.
        static CRITICAL_SECTION* lock = [] {
            static CRITICAL_SECTION section;
            InitializeCriticalSection(&section);
            return &section;
        }();
        return *lock;
    }
};

} // namespace

HRESULT LoadImageData(CTextureContainer* record)
{
    if (!record) return E_INVALIDARG;
    record->FreeImage();

    // A bitmap resource of the host program wins over any file.
    HANDLE image = LoadImageA(GetModuleHandleA(nullptr), record->name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (image) {
        record->bitmap = static_cast<HBITMAP>(image);
        return S_OK;
    }

    // One more than kStoreNameMax, to hold the terminator of the longest joined path.
    char path[kStoreNameMax + 1];
    const HRESULT found = FindTextureFile(record->name.c_str(), path);
    if (FAILED(found)) return found;

    // The extension is what follows the last dot, compared without regard to case: "Wall.BMP"
    // loads as a bitmap. A name with no dot, or "a.png", gives E_NOTIMPL, but only after its file
    // has been found.
    const char* extension = strrchr(record->name.c_str(), '.');
    if (!extension) return E_NOTIMPL;
    if (lstrcmpiA(extension, ".bmp") == 0) return LoadBitmapFile(record, path);
    if (lstrcmpiA(extension, ".tga") == 0) return LoadTargaFile(record, path);
    return E_NOTIMPL;
}

HRESULT LoadBitmapFile(CTextureContainer* record, const char* path)
{
    // The platform loader trusts the headers: only a file whose headers fit the bytes
    // present reaches it.
    HBITMAP bitmap = nullptr;
    // Running out of memory while the file is checked counts as not found, the same DDERR_NOTFOUND
    // as a file the loader rejects.
    try {
        bitmap = zyk::image::LoadCheckedBitmap(path);
    } catch (const std::bad_alloc&) {
        bitmap = nullptr;
    }
    if (!bitmap) return DDERR_NOTFOUND;
    record->bitmap = bitmap;
    return S_OK;
}

HRESULT LoadTargaFile(CTextureContainer* record, const char* path)
{
    // A failed read, an allocation failure and any decoder result other than Ok all end as E_FAIL.
    std::vector<uint8_t> bytes;
    try {
        if (!zyk::file::ReadWholeFile(path, bytes)) return E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_FAIL;
    }
    zyk::formats::TgaImage image;
    if (zyk::formats::DecodeTga(bytes.data(), bytes.size(), image) != zyk::formats::TgaResult::Ok) return E_FAIL;
    // The decoded size and depth replace the record's, and the pixel buffer is moved rather than
    // copied.
    record->width = image.width;
    record->height = image.height;
    record->bitsPerPixel = image.bitsPerPixel;
    record->pixels = std::move(image.pixels);
    return S_OK;
}

HRESULT RestoreContainer(const CTextureContainer* record, IDirect3DDevice7* device, IDirectDraw7* dd,
                         Ptr<IDirectDrawSurface7>& out)
{
    // out is cleared first, so every failing path leaves the caller with no surface.
    out.Reset();
    if (!record || !device || !dd) return E_INVALIDARG;
    // Without a size there is nothing to build (an imageless record of its owner).
    if (!record->width || !record->height) return E_FAIL;

    // The device caps serve three choices: where the texture is placed, how its size is fitted,
    // and, through dwTextureCaps, whether a keyed palette image may keep its palette.
    D3DDEVICEDESC7 caps = {};
    if (FAILED(device->GetCaps(&caps))) return E_FAIL;

    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.dwTextureStage = record->stage;
    desc.dwWidth = record->width;
    desc.dwHeight = record->height;
    zyk::image::PlaceTexture(caps, desc.ddsCaps);
    zyk::image::FitTextureSize(caps, desc.dwWidth, desc.dwHeight);

    // Only allocation failure is caught here; it maps to E_FAIL, the same as finding no format
    // that fits.
    std::vector<DDPIXELFORMAT> offered;
    try {
        zyk::image::OfferedFormats(device, offered);
    } catch (const std::bad_alloc&) {
        return E_FAIL;
    }
    // The chosen format is copied into desc while offered is still alive.
    const DDPIXELFORMAT* format = zyk::image::ChooseFormat(offered, WishOf(*record, caps.dpcTriCaps.dwTextureCaps));
    if (!format) return E_FAIL;
    desc.ddpfPixelFormat = *format;

    Ptr<IDirectDrawSurface7> surface;
    HRESULT hr = dd->CreateSurface(&desc, surface.Out(), nullptr);
    if (FAILED(hr)) {
        surface.Detach(); // a failed creation gives no surface
        return hr;
    }
    // A record with neither a bitmap nor pixels still gets its surface, left as it was created.
    hr = S_OK;
    if (record->bitmap)
        hr = CopyBitmapToSurface(record, surface.Get());
    else if (!record->pixels.empty())
        hr = CopyRgbaToSurface(record, surface.Get());
    // A surface without its image is no surface: the next restore tries again.
    if (SUCCEEDED(hr)) out = std::move(surface);
    return hr;
}

HRESULT CopyBitmapToSurface(const CTextureContainer* record, IDirectDrawSurface7* texture)
{
    // The copy runs inside zyk::com::Boundary under the texture's class and interface ids. The
    // bitmap goes through a system-memory staging surface of its own size, filled by BitBlt, then
    // blitted into the texture.
    return zyk::com::Boundary(CLSID_Texture, IID_ITexture, [&]() -> HRESULT {
        if (!record || !texture || !record->bitmap) return E_INVALIDARG;
        const Ptr<IDirectDraw7> dd = zyk::image::DirectDrawOf(texture);
        if (!dd) return E_FAIL;
        BITMAP bm = {};
        GetObjectA(record->bitmap, sizeof bm, &bm);
        // A bottom-up DIB reports a positive height and a top-down one a negative height; abs
        // gives the row count either way.
        const DWORD bmWidth = static_cast<DWORD>(bm.bmWidth), bmHeight = static_cast<DWORD>(std::abs(bm.bmHeight));
        DDSURFACEDESC2 desc = {};
        desc.dwSize = sizeof desc;
        texture->GetSurfaceDesc(&desc);

        Ptr<IDirectDrawSurface7> staging;
        const HRESULT hr = CreateStagingSurface(dd.Get(), desc, bmWidth, bmHeight, staging);
        if (FAILED(hr)) return hr;
        HDC memory = CreateCompatibleDC(nullptr);
        if (!memory) return S_OK;
        // A bitmap is selected into one device context at a time: restores of the same record
        // in two apartments take turns here (the store's lock is not held).
        std::optional<BitmapTurn> turn;
        // The turn is held in an optional so reset can end it as soon as the bitmap is deselected,
        // before the blit into the texture, rather than at the end of the lambda.
        turn.emplace();
        HGDIOBJ previous = SelectObject(memory, record->bitmap);

        const DWORD flags = record->flags;
        const bool keyed = (flags & (TEXTUREFLAG_WHITE_TRANSPARENT | TEXTUREFLAG_BLACK_TRANSPARENT)) != 0;
        // An 8-bit texture gets the bitmap's colour table as a palette, set on both the staging
        // copy and the texture so the indices mean the same colours in each.
        if (desc.ddpfPixelFormat.dwRGBBitCount == 8) {
            RGBQUAD colours[256] = {};
            // GetDIBColorTable reads the table of the bitmap selected into memory, which is why
            // this comes after SelectObject. A bitmap with no table gives a count of 0 and an
            // all-black palette.
            const UINT count = GetDIBColorTable(memory, 0, 256, colours);
            PALETTEENTRY entries[256] = {};
            for (UINT i = 0; i < count && i < 256; ++i) {
                entries[i].peRed = colours[i].rgbRed;
                entries[i].peGreen = colours[i].rgbGreen;
                entries[i].peBlue = colours[i].rgbBlue;
                // Red is packed into the low byte, so white is 0xFFFFFF and black is 0. Black
                // keying is tested first. Example: with WHITE_TRANSPARENT the white entry keeps
                // peFlags 0 and every other entry gets 0xFF.
                const DWORD colour = colours[i].rgbRed | colours[i].rgbGreen << 8 | colours[i].rgbBlue << 16;
                if (flags & TEXTUREFLAG_BLACK_TRANSPARENT) {
                    if (colour != 0) entries[i].peFlags = 0xFF;
                } else if (flags & TEXTUREFLAG_WHITE_TRANSPARENT) {
                    if (colour != 0xFFFFFF) entries[i].peFlags = 0xFF;
                }
            }
            Ptr<IDirectDrawPalette> palette;
            // DDPCAPS_ALPHA, which makes peFlags the entry's alpha, is asked for only when the
            // image is keyed. A failed CreatePalette is passed over and the copy goes on without a
            // palette.
            const DWORD paletteCaps = DDPCAPS_8BIT | DDPCAPS_ALLOW256 | (keyed ? DDPCAPS_ALPHA : 0);
            if (SUCCEEDED(dd->CreatePalette(paletteCaps, entries, palette.Out(), nullptr)) && palette) {
                staging->SetPalette(palette.Get());
                texture->SetPalette(palette.Get());
            }
        }

        HDC dc = nullptr;
        if (SUCCEEDED(staging->GetDC(&dc))) {
            BitBlt(dc, 0, 0, static_cast<int>(bmWidth), static_cast<int>(bmHeight), memory, 0, 0, SRCCOPY);
            staging->ReleaseDC(dc);
        }
        // The previous object is selected back before DeleteDC, so the bitmap is in no device
        // context by the time the turn ends.
        SelectObject(memory, previous);
        DeleteDC(memory);
        turn.reset();

        texture->Blt(nullptr, staging.Get(), nullptr, DDBLT_WAIT, nullptr);
        staging.Reset();

        // Colour-keyed transparency: the key colour gets no alpha, every other full alpha.
        const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
        // Each 16- or 32-bit pixel keeps its colour bits and drops whatever alpha the blit left.
        // It then gets full alpha unless it equals the key. Other depths are left as they are.
        if (pf.dwRGBAlphaBitMask && keyed) {
            DDSURFACEDESC2 locked;
            if (SUCCEEDED(LockWaiting(texture, locked))) {
                const DWORD rgb = pf.dwRBitMask | pf.dwGBitMask | pf.dwBBitMask;
                // Example, for 1555: rgb is 0x7FFF and alpha is 0x8000. A white pixel 0x7FFF stays
                // 0x7FFF under a white key, while red 0x7C00 becomes 0xFC00.
                const DWORD key = (flags & TEXTUREFLAG_WHITE_TRANSPARENT) ? rgb : 0;
                const DWORD alpha = pf.dwRGBAlphaBitMask;
                const DWORD bits = locked.ddpfPixelFormat.dwRGBBitCount;
                for (DWORD y = 0; y < locked.dwHeight; ++y) {
                    // Rows are stepped by lPitch, because a surface row may be longer than its
                    // pixels.
                    BYTE* row = static_cast<BYTE*>(locked.lpSurface) + y * locked.lPitch;
                    if (bits == 16) {
                        WORD* p = reinterpret_cast<WORD*>(row);
                        for (DWORD x = 0; x < locked.dwWidth; ++x) {
                            WORD v = static_cast<WORD>(p[x] & rgb);
                            if (v != key) v = static_cast<WORD>(v | alpha);
                            p[x] = v;
                        }
                    } else if (bits == 32) {
                        DWORD* p = reinterpret_cast<DWORD*>(row);
                        for (DWORD x = 0; x < locked.dwWidth; ++x) {
                            DWORD v = p[x] & rgb;
                            if (v != key) v |= alpha;
                            p[x] = v;
                        }
                    }
                }
                texture->Unlock(nullptr);
            }
        }
        return S_OK;
    });
}

HRESULT CopyRgbaToSurface(const CTextureContainer* record, IDirectDrawSurface7* texture)
{
    return zyk::com::Boundary(CLSID_Texture, IID_ITexture, [&]() -> HRESULT {
        if (!record || !texture) return E_INVALIDARG;
        // A record with fewer pixel entries than width times height is refused before any surface
        // is touched.
        if (record->pixels.size() < size_t(record->width) * record->height) return E_FAIL;
        const Ptr<IDirectDraw7> dd = zyk::image::DirectDrawOf(texture);
        if (!dd) return E_FAIL;
        DDSURFACEDESC2 desc = {};
        desc.dwSize = sizeof desc;
        texture->GetSurfaceDesc(&desc);

        Ptr<IDirectDrawSurface7> staging;
        if (FAILED(CreateStagingSurface(dd.Get(), desc, record->width, record->height, staging))) return S_OK;
        DDSURFACEDESC2 locked;
        const HRESULT hr = LockWaiting(staging.Get(), locked);
        if (FAILED(hr)) return hr;
        zyk::image::WritePixels(locked, locked.ddpfPixelFormat, record->pixels.data(), record->width, record->height);
        // The staging copy is unlocked before it serves as the Blt source, since DirectDraw
        // refuses a locked source.
        staging->Unlock(nullptr);

        // Null rectangles stretch the whole staging image over the whole texture, whose size may
        // differ from the record's.
        texture->Blt(nullptr, staging.Get(), nullptr, DDBLT_WAIT, nullptr);
        return S_OK;
    });
}
