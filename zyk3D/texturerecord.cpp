// The texture store's records (see texturerecord.h).
#include "texturerecord.h"

void TextureSurface::Release() const
{
    if (surface) surface->Release();
    if (dd) dd->Release();
}

CTextureContainer::CTextureContainer(const char* key, DWORD stageIn, DWORD flagsIn)
    : next(nullptr), width(0), height(0), stage(stageIn), bitsPerPixel(0), flags(flagsIn), hasAlpha(FALSE),
      bitmap(nullptr), uses(1), readers(0), listed(false)
{
    // A null key becomes an empty name, since std::string cannot be built from a null pointer.
    name = key ? key : "";
}

CTextureContainer::~CTextureContainer()
{
    for (const TextureSurface& s : surfaces) s.Release();
    FreeImage();
}

void CTextureContainer::FreeImage()
{
    if (bitmap) {
        DeleteObject(bitmap);
        // Nulled so that a later FreeImage, such as the destructor's, does not delete the handle
        // twice.
        bitmap = nullptr;
    }
    // Swapping with an empty vector gives back the pixel storage, which clear() would keep.
    std::vector<uint32_t>().swap(pixels);
}
