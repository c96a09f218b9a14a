// The texture store's converter: a record's image, read from a bitmap resource of the host
// program or a ".bmp" or ".tga" file, and the record's texture surface made from that
// image on a device, in a format the device offers and the image wants.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include "texturerecord.h"
#include "com/ptr.h"

// Loads the record's image: a bitmap resource of the host program of that name (whatever
// its extension), else the ".bmp" or ".tga" file of that name (see texturepath.h). S_OK,
// 0x887600FF (found in neither folder, or a ".bmp" that cannot be loaded), E_NOTIMPL (no
// or another extension), E_FAIL (a ".tga" that cannot be read or decoded), E_INVALIDARG
// (a null record, or a path that does not fit).
HRESULT LoadImageData(CTextureContainer* record);
HRESULT LoadBitmapFile(CTextureContainer* record, const char* path);
HRESULT LoadTargaFile(CTextureContainer* record, const char* path);

// Makes a fresh surface on the device's DirectDraw object dd from the record's size and
// image, into out: S_OK, E_INVALIDARG (no record or device), E_FAIL (no size, no caps, no
// format that fits) or DirectDraw's code. A surface whose image cannot be copied in is
// released again. Runs outside the store's lock: it reads only the record's image.
HRESULT RestoreContainer(const CTextureContainer* record, IDirect3DDevice7* device, IDirectDraw7* dd,
                         zyk::com::Ptr<IDirectDrawSurface7>& out);

// Copy the record's bitmap or pixels into the texture surface, stretched to its size.
HRESULT CopyBitmapToSurface(const CTextureContainer* record, IDirectDrawSurface7* texture);
HRESULT CopyRgbaToSurface(const CTextureContainer* record, IDirectDrawSurface7* texture);
