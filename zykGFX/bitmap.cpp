// Bitmaps on DirectDraw surfaces: copying, colour keys, saving a surface and reading a palette.
#include "bitmap.h"
#include "file/file.h"
#include "image/bitmapfile.h"
#include "formats/bmp.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

HRESULT DDCopyBitmap(IDirectDrawSurface7* surface, HBITMAP bitmap, int x, int y, int dx, int dy)
{
    if (!bitmap || !surface) return E_FAIL;
    // The result of Restore is not checked; a surface that is not lost goes on to GetDC as before.
    surface->Restore();
    HDC image = CreateCompatibleDC(nullptr);
    if (!image) return E_FAIL;
    HGDIOBJ old = SelectObject(image, bitmap);
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    if (dx == 0) dx = bm.bmWidth;
    if (dy == 0) dy = bm.bmHeight;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
    surface->GetSurfaceDesc(&desc);
    HDC dc = nullptr;
    HRESULT hr = surface->GetDC(&dc);
    if (SUCCEEDED(hr)) {
        // The destination is the whole surface, so the source rectangle is stretched or shrunk to
        // fit it.
        StretchBlt(dc, 0, 0, static_cast<int>(desc.dwWidth), static_cast<int>(desc.dwHeight), image, x, y, dx, dy,
                   SRCCOPY);
        surface->ReleaseDC(dc);
    }
    // The previous object goes back into the memory DC before the DC is deleted, which leaves the
    // caller's bitmap unselected and still usable.
    SelectObject(image, old);
    DeleteDC(image);
    return hr;
}

namespace {

// Draws colour at pixel (0, 0) through the surface's DC, first reading the pixel there into saved
// when asked; false when no DC can be had.
bool PixelThroughGdi(IDirectDrawSurface7* surface, COLORREF colour, COLORREF* saved)
{
    HDC dc = nullptr;
    if (FAILED(surface->GetDC(&dc))) return false;
    if (saved) *saved = GetPixel(dc, 0, 0);
    SetPixel(dc, 0, 0, colour);
    surface->ReleaseDC(dc);
    return true;
}

} // namespace

DWORD DDMatchColor(IDirectDrawSurface7* surface, COLORREF colour)
{
    DWORD result = CLR_INVALID;
    if (!surface) return result;
    COLORREF saved = CLR_INVALID;
    // GDI converts the COLORREF into the surface's pixel format as it draws, so the locked pixel
    // holds the matching value.
    bool drawn = colour != CLR_INVALID && PixelThroughGdi(surface, colour, &saved);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    HRESULT hr;
    // Lock is tried again for as long as the surface is still drawing.
    while ((hr = surface->Lock(nullptr, &desc, 0, nullptr)) == DDERR_WASSTILLDRAWING) {}
    if (SUCCEEDED(hr)) {
        result = *static_cast<const DWORD*>(desc.lpSurface);
        const DWORD bits = desc.ddpfPixelFormat.dwRGBBitCount;
        // Only the low bits of the pixel's depth are kept: 16 bits gives a mask of 0xFFFF and 24
        // bits gives 0xFFFFFF. At 32 bits the shift is skipped, since a shift by 32 would be
        // undefined.
        if (bits < 32) result &= (1u << bits) - 1;
        surface->Unlock(nullptr);
    }
    // The pixel saved before the draw is put back, so the surface looks as it did before.
    if (drawn) PixelThroughGdi(surface, saved, nullptr);
    return result;
}

HRESULT DDSetSourceColorKey(IDirectDrawSurface7* surface, COLORREF colour)
{
    if (!surface) return E_POINTER;
    DDCOLORKEY key{};
    key.dwColorSpaceLowValue = DDMatchColor(surface, colour);
    // Equal low and high values make the key a single colour.
    key.dwColorSpaceHighValue = key.dwColorSpaceLowValue;
    return surface->SetColorKey(DDCKEY_SRCBLT, &key);
}

HRESULT SaveSurfaceBitmap(IDirectDrawSurface7* surface, const wchar_t* path)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    HRESULT hr = surface->GetSurfaceDesc(&desc);
    if (FAILED(hr)) return hr;
    const int width = static_cast<int>(desc.dwWidth), height = static_cast<int>(desc.dwHeight);
    if (width <= 0 || height <= 0) return E_FAIL;

    // The surface's pixels through GDI, into a bottom-up 24-bit DIB section.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) return E_OUTOFMEMORY;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, dib);
    HDC dc = nullptr;
    hr = surface->GetDC(&dc);
    if (SUCCEEDED(hr)) {
        BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        surface->ReleaseDC(dc);
    }
    // GdiFlush makes GDI finish writing the blit into the DIB section before its bits are read
    // below.
    GdiFlush();
    SelectObject(memory, old);
    DeleteDC(memory);
    if (SUCCEEDED(hr)) {
        // Rows are padded to four bytes: a width of 5 gives 15 bytes, which is rounded up to 16.
        const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u, image = stride * static_cast<DWORD>(height);
        BITMAPFILEHEADER fh{};
        fh.bfType = 0x4D42;
        // The pixels follow the file header and the info header directly, with no colour table at
        // 24 bits.
        fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
        fh.bfSize = fh.bfOffBits + image;
        bi.bmiHeader.biSizeImage = image;
        // The file is written only when the blit succeeded, and any short write makes the result
        // E_FAIL.
        const bool written = zyk::file::WriteWholeFile(path, "wb", [&](FILE* f) {
            return fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
                   fwrite(bits, 1, image, f) == image;
        });
        if (!written) hr = E_FAIL;
    }
    DeleteObject(dib);
    return hr;
}

HBITMAP LoadBitmapFile(const wchar_t* path, size_t maxBytes)
{
    if (!path || !*path) return nullptr;
    std::vector<uint8_t> bytes;
    if (!zyk::file::ReadWholeFile(path, bytes, maxBytes)) return nullptr;
    zyk::formats::BmpInfo info;
    if (zyk::formats::CheckBmp(bytes.data(), bytes.size(), info) != zyk::formats::BmpResult::Ok) return nullptr;
    // Bottom-up files go to LoadCheckedBitmap; only top-down files take the copy below.
    if (!info.topDown) return zyk::image::LoadCheckedBitmap(path, maxBytes);

    // The headers as the file has them (the info header, its masks and colours, up to the
    // pixels), and the pixels, which the check found whole in the file.
    DWORD offset;
    memcpy(&offset, bytes.data() + 10, sizeof offset);
    // header is the BITMAPINFO as it stands in the file, from the info header up to the first
    // pixel byte. Its negative height makes CreateDIBSection build a top-down section, so rows are
    // copied in file order.
    std::vector<uint8_t> header(bytes.begin() + sizeof(BITMAPFILEHEADER), bytes.begin() + offset);
    // Rows are padded to 32 bits: a width of 5 at 24 bits gives (120 + 31) / 32 × 4 = 16 bytes.
    const size_t stride = (static_cast<size_t>(info.width) * info.bitsPerPixel + 31) / 32 * 4;
    // The copy never reads past the end of the file.
    const size_t image = std::min<size_t>(stride * info.height, bytes.size() - offset);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(header.data()), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    memcpy(bits, bytes.data() + offset, image);
    GdiFlush();
    return bitmap;
}

namespace {

// The number of colours a header of up to 8 bits per pixel declares.
DWORD DeclaredColours(const BITMAPINFOHEADER& header)
{
    // A biClrUsed of 0 means the full table for the depth, so 8 bits gives 256 and 4 bits gives
    // 16. Callers check that the depth is at most 8 first.
    return header.biClrUsed ? header.biClrUsed : 1u << header.biBitCount;
}

bool FromResource(const wchar_t* name, PALETTEENTRY (&entries)[256], bool& found)
{
    // found tells the caller that the resource exists even when it cannot be used, so no file of
    // that name is tried then.
    found = false;
    HRSRC resource = FindResourceW(nullptr, name, MAKEINTRESOURCEW(2)); // RT_BITMAP
    if (!resource) return false;
    found = true;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    const DWORD size = SizeofResource(nullptr, resource);
    if (!data) return true; // a resource that cannot be locked keeps the ramp
    if (size < sizeof(BITMAPINFOHEADER)) return true;
    BITMAPINFOHEADER header;
    memcpy(&header, data, sizeof header);
    if (header.biSize < sizeof header || header.biSize > size || header.biBitCount > 8) return true;
    // At most 256 colours, and only those whose bytes are in the resource.
    DWORD count = std::min<DWORD>({DeclaredColours(header), 256u, (size - header.biSize) / 4});
    const BYTE* quads = data + header.biSize;
    // Table entries are stored blue, green, red, reserved, so bytes 2, 1 and 0 give red, green and
    // blue.
    for (DWORD i = 0; i < count; ++i) entries[i] = PALETTEENTRY{quads[i * 4 + 2], quads[i * 4 + 1], quads[i * 4], 0};
    return true;
}

bool FromFile(const wchar_t* name, PALETTEENTRY (&entries)[256])
{
    std::vector<uint8_t> bytes;
    // Files are read up to 64 MiB; only the 'BM' mark and the size are checked before the copy.
    if (!zyk::file::ReadWholeFile(name, bytes, 64u << 20)) return false;
    const size_t headers = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    if (bytes.size() < headers || bytes[0] != 'B' || bytes[1] != 'M') return false;
    BITMAPINFOHEADER header;
    memcpy(&header, bytes.data() + sizeof(BITMAPFILEHEADER), sizeof header);
    // The (up to) 1024 bytes after the headers, as far as the file has them.
    const size_t present = std::min<size_t>(bytes.size() - headers, sizeof entries);
    // The raw table bytes land in entries in their stored order; entries the file has no bytes for
    // keep the ramp.
    memcpy(entries, bytes.data() + headers, present);
    // Red and blue are swapped only for a plain info header of at most 8 bits per pixel; otherwise
    // the entries stay as copied.
    if (header.biSize == sizeof header && header.biBitCount <= 8) {
        const DWORD count = std::min<DWORD>({DeclaredColours(header), 256u, static_cast<DWORD>(present / 4)});
        for (DWORD i = 0; i < count; ++i) std::swap(entries[i].peRed, entries[i].peBlue);
    }
    return true;
}

} // namespace

void RampEntries(PALETTEENTRY (&entries)[256])
{
    for (int i = 0; i < 256; ++i) {
        // Example: i = 45 gives red 1 × 255 / 7 = 36, green 3 × 255 / 7 = 109 and blue 1 × 255 / 3
        // = 85, while i = 255 gives white.
        entries[i].peRed = static_cast<BYTE>(((i >> 5) & 7) * 255 / 7);
        entries[i].peGreen = static_cast<BYTE>(((i >> 2) & 7) * 255 / 7);
        entries[i].peBlue = static_cast<BYTE>((i & 3) * 255 / 3);
        entries[i].peFlags = 0;
    }
}

bool LoadPaletteEntries(const wchar_t* name, PALETTEENTRY (&entries)[256])
{
    // The ramp is laid down first, so that any colour the source lacks keeps its ramp value.
    RampEntries(entries);
    if (!name || !*name) return true;
    bool found = false;
    // A bitmap resource of that name wins over a file; a resource that is found but cannot be read
    // still returns true, with whatever it gave.
    if (FromResource(name, entries, found) || found) return true;
    return FromFile(name, entries);
}
