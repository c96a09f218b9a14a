// The texture store's records: one texture name with its image, and the surfaces made of it
// on the devices that use it. The store (texturestore.h) lists, shares and destroys them;
// the converter (textureconverter.h) reads their images and makes their surfaces.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include <cstdint>
#include <string>
#include <vector>

// Creation flags (CTextureContainer::flags).
#define TEXTUREFLAG_WHITE_TRANSPARENT 0x1 // every colour but white gets full alpha
#define TEXTUREFLAG_BLACK_TRANSPARENT 0x2 // every colour but black gets full alpha
#define TEXTUREFLAG_PREFER_32BIT 0x4
#define TEXTUREFLAG_PREFER_16BIT 0x8 // wins over TEXTUREFLAG_PREFER_32BIT
#define TEXTUREFLAG_ALPHA 0x10       // has alpha; taken by CreateEmptyTexture only

// One surface of a record (see "Surfaces" in texturestore.h).
struct TextureSurface {
    IDirectDraw7* dd;             // one reference: the DirectDraw object it was made on
    IDirectDrawSurface7* surface; // one reference
    uint64_t maker;               // the apartment that made or put it (StoreApartment())

    // Releases both references (on the maker's thread).
    void Release() const;
};

// One texture record. The store links it into TextureContainerList and destroys it; its
// image is set before it is listed and not changed while it is.
struct CTextureContainer {
    CTextureContainer* next; // the next record of TextureContainerList
    std::string name;        // the key, whole
    DWORD width;             // image size in pixels, 0 until an image is loaded
    DWORD height;
    DWORD stage;        // texture stage written into the surface description
    DWORD bitsPerPixel; // bit depth of the loaded image, 0 until loaded
    DWORD flags;        // TEXTUREFLAG_*
    BOOL hasAlpha;      // the surface is made in a format with alpha bits
    HBITMAP bitmap;     // owned: image of a resource or ".bmp" file, or NULL
    // Owned: decoded ".tga" image, width * height pixels, row-major from the top-left,
    // each red << 24 | green << 16 | blue << 8 | alpha; empty when none. A record holds
    // at most one of bitmap and pixels.
    std::vector<uint32_t> pixels;
    LONG uses; // users holding the record (see "Uses" in texturestore.h)
    // Under the store's lock: the surfaces made of the record, and the restores reading its
    // image outside the lock (a record destroyed meanwhile goes once the last of them is done).
    std::vector<TextureSurface> surfaces;
    LONG readers;
    bool listed;

    CTextureContainer(const char* name, DWORD stage, DWORD flags);
    // Frees the image and releases the surfaces (for a record no other thread can reach).
    ~CTextureContainer();
    // Frees the bitmap and the pixels.
    void FreeImage();
    CTextureContainer(const CTextureContainer&) = delete;
    CTextureContainer& operator=(const CTextureContainer&) = delete;
};
