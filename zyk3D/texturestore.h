// The texture store: one process-wide list of texture records, each naming an image (a
// bitmap resource of the host program, a ".bmp" file or a ".tga" file) and holding the
// Direct3D texture surfaces made from it on the devices that use it. Where a file is looked
// for is in texturepath.h; a record and its surfaces, in texturerecord.h; how an image is
// read and made into a surface, in textureconverter.h; the store's lock, in storecall.h.
//
// Names are compared case-insensitively (lstrcmpiA). Names of any length up to the
// platform's path limit (kStoreNameMax characters) are kept whole; longer ones, and file
// names that do not fit under the texture folder, are refused (E_INVALIDARG).
//
// Uses
// ----
// A record is shared by everyone who names it, and counts its users:
//   * CreateTextureFromFile of a name that is not listed creates and loads a record with
//     one use; of a listed name it adds a use to that record (S_OK, nothing loaded again,
//     stage and flags of the record unchanged).
//   * CreateEmptyTexture creates a record with one use (a listed name is E_FAIL).
//   * AcquireTexture hands out the listed record of a name with one more use, or a new
//     record without an image (size 0 x 0) with one use. It is for users that put a
//     surface of their own into the record (a Texture object with a surface from D3DX).
//   * DestroyTexture drops one use of the (newest) record of the name and destroys the
//     record when none is left.
// Call DestroyTexture once for each call of the three above that succeeded, and only
// then: a record stays valid for as long as its user holds a use, so a user may keep the
// record pointer until its own DestroyTexture.
//
// Surfaces
// --------
// A record holds one surface for each DirectDraw object and apartment it is used on, so
// that one name serves every device at once. A surface is keyed by the DirectDraw object
// it was made on, of which the record holds a reference (a freed object's address, reused
// by a new one, never matches a surface of the old), and by the apartment that made it.
// RestoreTexture / RestoreAllTextures give records a surface on a device's DirectDraw
// object. A surface that is present and not lost (IsLost() != DDERR_SURFACELOST) is left
// alone, so restoring every frame costs nothing; a missing or lost one is built afresh
// from the record's size and image. A record without an image and of size 0 x 0
// (AcquireTexture) cannot be rebuilt: its lost surface is released and the restore gives
// E_FAIL; its owner loads it again.
//
// Apartments
// ----------
// The store is one for the process, while its users are apartment-threaded objects, and
// objects of several apartments run at once: the list, the records and their surface
// lists live under one process-wide lock. No platform call runs under it: images are read
// and surfaces made and released outside it, then published or taken out under it. Two
// threads that load the same name at once both read it; the first to publish makes the
// record, the other adds a use to it and frees what it read.
// A surface belongs to the apartment that made it: the platform's surfaces may only be
// used and released on their device's thread. Lookups give the calling apartment its own
// surfaces only. A thread that releases a record or a surface of another apartment hands
// that surface back to its maker, which releases it at its next use of the store (or
// InvalidateTexturesOf its DirectDraw object; what a thread that ended left is released
// at unload). An apartment is told by a number given to each thread once, never reused.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include "texturepath.h"
#include "texturerecord.h"
#include "com/ptr.h"

// Head of the list, newest record first; NULL when empty.
extern CTextureContainer* TextureContainerList;

// S_OK, E_INVALIDARG (null or over-long name or path), E_OUTOFMEMORY, or E_FAIL when the
// image cannot be loaded (no record is left then). No surface is made here.
HRESULT CreateTextureFromFile(const char* name, DWORD stage, DWORD flags);
// A record of the given size without an image: 16 bits a pixel, 32 with
// TEXTUREFLAG_PREFER_32BIT, alpha with TEXTUREFLAG_ALPHA. S_OK, E_INVALIDARG,
// E_FAIL (name listed), E_OUTOFMEMORY.
HRESULT CreateEmptyTexture(const char* name, DWORD width, DWORD height, DWORD stage, DWORD flags);
// The listed record with one use added, or a new imageless record; NULL for a null or
// over-long name or without memory. Drop the use with DestroyTexture.
CTextureContainer* AcquireTexture(const char* name, DWORD stage, DWORD flags);
// The newest record of the name, or NULL.
CTextureContainer* FindTexture(const char* name);

// A surface on the device's DirectDraw object for the record of the name (see "Surfaces"
// above): S_OK, 0x887600FF (DDERR_NOTFOUND) when not listed, E_INVALIDARG for a null
// device, E_FAIL when the device gives no caps, no DirectDraw object or no usable format,
// or DirectDraw's code.
HRESULT RestoreTexture(const char* name, IDirect3DDevice7* device);
// Restores every record on the device; S_OK.
HRESULT RestoreAllTextures(IDirect3DDevice7* device);
// Releases the surfaces of the record of the name: S_OK, or 0x887600FF when not listed.
HRESULT InvalidateTexture(const char* name);
// Releases every record's surfaces; S_OK.
HRESULT InvalidateAllTextures();
// Releases the surfaces made on a DirectDraw object, before the object goes: those of
// textures and of models alike, made again on the next device they are used on.
void InvalidateTexturesOf(IDirectDraw7* dd);
// Drops one use of the record of the name (see "Uses" above); S_OK, also when not listed.
HRESULT DestroyTexture(const char* name);
// The calling apartment's newest surface of the record of the name (no reference added),
// or NULL: for a thread that draws on one device.
IDirectDrawSurface7* GetTextureSurface(const char* name);
// The calling apartment's surface of the record of the name on the device's DirectDraw
// object, with a reference of the caller's own, or none.
zyk::com::Ptr<IDirectDrawSurface7> HoldTextureSurface(const char* name, IDirect3DDevice7* device);
// The same for a record the caller holds a use of.
zyk::com::Ptr<IDirectDrawSurface7> HoldRecordSurface(CTextureContainer* record, IDirect3DDevice7* device);
// Puts surface (its reference goes to the record) in place of the calling apartment's
// surface on the same DirectDraw object, which is released.
void PutRecordSurface(CTextureContainer* record, IDirectDrawSurface7* surface);
// Frees every record whatever its uses: for the module's unload.
void DestroyAllTextures();
