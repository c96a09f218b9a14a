// The texture store (see texturestore.h): its records, their uses, and their surfaces
// made, handed back and released, with no platform call under the store's lock.
#include "texturestore.h"
#include "storecall.h"
#include "textureconverter.h"
#include "zyk3D.h"
#include "com/boundary.h"
#include "com/failure.h"
#include "com/ptr.h"
#include "image/texture.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

using zyk::com::Ptr;

CTextureContainer* TextureContainerList = nullptr;

namespace {

// A record out of the list: its surfaces dropped, the rest freed after the lock (or by the
// last restore reading its image).
void Destroy(StoreCall& call, CTextureContainer* record)
{
    if (record->listed) {
        record->listed = false;
        if (TextureContainerList == record) {
            TextureContainerList = record->next;
        } else {
            for (CTextureContainer* r = TextureContainerList; r; r = r->next) {
                if (r->next == record) {
                    r->next = record->next;
                    break;
                }
            }
        }
    }
    for (const TextureSurface& s : record->surfaces) call.Drop(s);
    record->surfaces.clear();
    if (record->readers == 0) call.Free(record);
}

// A name the store accepts as a key: present and no longer than a path.
bool ValidName(const char* name) { return name && strnlen(name, kStoreNameMax + 1) <= kStoreNameMax; }

CTextureContainer* Find(const char* name)
{
    if (!name) return nullptr;
    for (CTextureContainer* r = TextureContainerList; r; r = r->next)
        if (lstrcmpiA(r->name.c_str(), name) == 0) return r;
    return nullptr;
}

void Link(CTextureContainer* record)
{
    record->next = TextureContainerList;
    record->listed = true;
    TextureContainerList = record;
}

// The calling apartment's surface of the record on dd (or its newest, for a null dd).
TextureSurface* Own(CTextureContainer* record, IDirectDraw7* dd)
{
    const uint64_t self = StoreApartment();
    for (auto it = record->surfaces.rbegin(); it != record->surfaces.rend(); ++it)
        if (it->maker == self && (!dd || it->dd == dd)) return &*it;
    return nullptr;
}

// Drops the calling apartment's surface on dd, when it is still old.
void DropOwn(StoreCall& call, CTextureContainer* record, IDirectDraw7* dd, IDirectDrawSurface7* old)
{
    for (auto it = record->surfaces.begin(); it != record->surfaces.end(); ++it) {
        if (it->maker == StoreApartment() && it->dd == dd && it->surface == old) {
            call.Drop(*it);
            record->surfaces.erase(it);
            return;
        }
    }
}

// Publishes a surface made on dd by the calling apartment, in place of old (which is
// dropped): when another surface took that place meanwhile, it stays and the new one goes.
// Takes the references of dd and surface.
void Publish(StoreCall& call, CTextureContainer* record, IDirectDraw7* dd, IDirectDrawSurface7* surface,
             IDirectDrawSurface7* old)
{
    const TextureSurface made{dd, surface, StoreApartment()};
    TextureSurface* present = Own(record, dd);
    if (present && present->surface != old) {
        call.Drop(made);
        return;
    }
    DropOwn(call, record, dd, old);
    if (!record->listed) {
        call.Drop(made); // destroyed meanwhile
        return;
    }
    try {
        record->surfaces.push_back(made);
    } catch (const std::bad_alloc&) {
        call.Drop(made);
    }
}

// Gives each record a surface on the device's DirectDraw object dd (the caller enters with
// the lock held): the present ones that are not lost stay; the others are built outside
// the lock. The records are read while the restore counts as their reader, so that none
// goes meanwhile. The result of the last.
HRESULT RestoreRecords(StoreCall& call, const std::vector<CTextureContainer*>& records, IDirect3DDevice7* device,
                       IDirectDraw7* dd)
{
    if (!dd) return E_FAIL;
    struct Job {
        CTextureContainer* record;
        IDirectDrawSurface7* present; // the apartment's own: no other releases it
        bool lost;
        Ptr<IDirectDrawSurface7> made;
    };
    std::vector<Job> jobs;
    jobs.reserve(records.size());
    for (CTextureContainer* r : records) {
        const TextureSurface* own = Own(r, dd);
        jobs.push_back({r, own ? own->surface : nullptr, false, {}});
        ++r->readers;
    }
    call.Leave();

    HRESULT result = S_OK;
    for (Job& job : jobs) {
        job.lost = job.present && job.present->IsLost() == DDERR_SURFACELOST;
        if (job.present && !job.lost) {
            result = S_OK;
            continue;
        }
        result = zyk::com::Boundary(CLSID_Texture, IID_ITexture,
                                    [&]() { return RestoreContainer(job.record, device, dd, job.made); });
        if (job.made) dd->AddRef(); // the record's reference on the object its surface is keyed by
    }

    call.Enter();
    for (Job& job : jobs) {
        if (job.made)
            Publish(call, job.record, dd, job.made.Detach(), job.present);
        else if (job.lost)
            DropOwn(call, job.record, dd, job.present); // lost, and nothing to build again
        if (--job.record->readers == 0 && !job.record->listed) Destroy(call, job.record);
    }
    return result;
}

// A record loaded outside the lock, not listed: freed when its loader does not publish it.
struct Unlisted {
    CTextureContainer* record;
    ~Unlisted() { delete record; }
};

} // namespace

HRESULT CreateTextureFromFile(const char* name, DWORD stage, DWORD flags)
{
    // The folder is read in a call of its own, before this one takes the lock.
    const bool fits = ValidName(name) && FitsTextureFolder(name);
    StoreCall call;
    if (!fits) return E_INVALIDARG;
    if (CTextureContainer* listed = Find(name)) {
        ++listed->uses;
        return S_OK;
    }
    call.Leave();
    Unlisted loaded{new (std::nothrow) CTextureContainer(name, stage, flags)};
    if (!loaded.record) return E_OUTOFMEMORY;
    // The platform loaders meet untrusted files: a fault inside them fails the load.
    HRESULT hr = E_FAIL;
    auto load = [&]() { hr = LoadImageData(loaded.record); };
    if (zyk::com::RunWithFaultFrame(load) != 0) hr = E_FAIL;
    if (FAILED(hr)) return E_FAIL;
    if (CTextureContainer* r = loaded.record; r->bitmap) {
        BITMAP bm = {};
        GetObjectA(r->bitmap, sizeof bm, &bm);
        r->width = static_cast<DWORD>(bm.bmWidth);
        r->height = static_cast<DWORD>(std::abs(bm.bmHeight));
        r->bitsPerPixel = bm.bmBitsPixel;
    }
    call.Enter();
    // Another thread that loaded the name meanwhile made the record: this load goes.
    if (CTextureContainer* listed = Find(name)) {
        ++listed->uses;
        call.Leave();
        return S_OK;
    }
    Link(std::exchange(loaded.record, nullptr));
    return S_OK;
}

HRESULT CreateEmptyTexture(const char* name, DWORD width, DWORD height, DWORD stage, DWORD flags)
{
    StoreCall call;
    if (!ValidName(name)) return E_INVALIDARG;
    if (Find(name)) return E_FAIL;
    CTextureContainer* record = new (std::nothrow) CTextureContainer(name, stage, flags);
    if (!record) return E_OUTOFMEMORY;
    record->width = width;
    record->height = height;
    record->bitsPerPixel = (flags & TEXTUREFLAG_PREFER_32BIT) ? 32 : 16;
    record->hasAlpha = (flags & TEXTUREFLAG_ALPHA) ? TRUE : FALSE;
    Link(record);
    return S_OK;
}

CTextureContainer* AcquireTexture(const char* name, DWORD stage, DWORD flags)
{
    StoreCall call;
    if (!ValidName(name)) return nullptr;
    if (CTextureContainer* listed = Find(name)) {
        ++listed->uses;
        return listed;
    }
    CTextureContainer* record = new (std::nothrow) CTextureContainer(name, stage, flags);
    if (record) Link(record);
    return record;
}

CTextureContainer* FindTexture(const char* name)
{
    StoreCall call;
    return Find(name);
}

// The functions below that report through the boundary take the lock inside it, so that the
// error information is cleared and published, and a client's earlier error object released,
// with the lock left.

HRESULT RestoreTexture(const char* name, IDirect3DDevice7* device)
{
    return zyk::com::Boundary(CLSID_Texture, IID_ITexture, [&]() -> HRESULT {
        const Ptr<IDirectDraw7> dd = device ? zyk::image::DirectDrawOf(device) : Ptr<IDirectDraw7>();
        StoreCall call;
        CTextureContainer* record = Find(name);
        if (!record) return DDERR_NOTFOUND;
        if (!device) return E_INVALIDARG;
        return RestoreRecords(call, {record}, device, dd.Get());
    });
}

HRESULT RestoreAllTextures(IDirect3DDevice7* device)
{
    return zyk::com::Boundary(CLSID_Texture, IID_ITexture, [&]() {
        const Ptr<IDirectDraw7> dd = device ? zyk::image::DirectDrawOf(device) : Ptr<IDirectDraw7>();
        StoreCall call;
        // Each record is restored itself, also when several share a name.
        std::vector<CTextureContainer*> all;
        for (CTextureContainer* r = TextureContainerList; r; r = r->next) all.push_back(r);
        if (device) RestoreRecords(call, all, device, dd.Get());
    });
}

HRESULT InvalidateTexture(const char* name)
{
    return zyk::com::Boundary(CLSID_Texture, IID_ITexture, [&]() -> HRESULT {
        StoreCall call;
        CTextureContainer* record = Find(name);
        if (!record) return DDERR_NOTFOUND;
        for (const TextureSurface& s : record->surfaces) call.Drop(s);
        record->surfaces.clear();
        return S_OK;
    });
}

HRESULT InvalidateAllTextures()
{
    return zyk::com::Boundary(CLSID_Texture, IID_ITexture, [&]() {
        StoreCall call;
        for (CTextureContainer* r = TextureContainerList; r; r = r->next) {
            for (const TextureSurface& s : r->surfaces) call.Drop(s);
            r->surfaces.clear();
        }
    });
}

// The object is about to go: its surfaces go with it here, those handed back included.
void InvalidateTexturesOf(IDirectDraw7* dd)
{
    StoreCall call;
    if (!dd) return;
    for (CTextureContainer* r = TextureContainerList; r; r = r->next) {
        for (auto it = r->surfaces.begin(); it != r->surfaces.end();) {
            if (it->dd != dd) {
                ++it;
                continue;
            }
            call.Take(*it);
            it = r->surfaces.erase(it);
        }
    }
    call.TakeHandedBack(dd);
}

HRESULT DestroyTexture(const char* name)
{
    return zyk::com::Boundary(CLSID_Texture, IID_ITexture, [&]() {
        StoreCall call;
        CTextureContainer* record = Find(name);
        if (record && --record->uses <= 0) Destroy(call, record);
    });
}

IDirectDrawSurface7* GetTextureSurface(const char* name)
{
    IDirectDrawSurface7* surface = nullptr;
    zyk::com::Boundary(CLSID_Texture, IID_ITexture, [&]() {
        StoreCall call;
        if (CTextureContainer* record = Find(name))
            if (const TextureSurface* own = Own(record, nullptr)) surface = own->surface;
    });
    return surface;
}

// The reference is added outside the lock: only this apartment releases its own surfaces.
Ptr<IDirectDrawSurface7> HoldRecordSurface(CTextureContainer* record, IDirect3DDevice7* device)
{
    if (!record || !device) return {};
    const Ptr<IDirectDraw7> dd = zyk::image::DirectDrawOf(device);
    if (!dd) return {};
    IDirectDrawSurface7* surface = nullptr;
    {
        StoreCall call;
        if (const TextureSurface* own = Own(record, dd.Get())) surface = own->surface;
    }
    return Ptr<IDirectDrawSurface7>(surface);
}

Ptr<IDirectDrawSurface7> HoldTextureSurface(const char* name, IDirect3DDevice7* device)
{
    CTextureContainer* record = nullptr;
    {
        StoreCall call;
        record = Find(name);
        if (record) ++record->readers;
    }
    if (!record) return {};
    Ptr<IDirectDrawSurface7> surface = HoldRecordSurface(record, device);
    StoreCall call;
    if (--record->readers == 0 && !record->listed) Destroy(call, record);
    return surface;
}

void PutRecordSurface(CTextureContainer* record, IDirectDrawSurface7* surface)
{
    if (!record || !surface) return;
    IDirectDraw7* dd = zyk::image::DirectDrawOf(surface).Detach(); // the record's reference
    if (!dd) {
        surface->Release();
        return;
    }
    StoreCall call;
    const TextureSurface* own = Own(record, dd);
    Publish(call, record, dd, surface, own ? own->surface : nullptr);
}

void DestroyAllTextures()
{
    StoreCall call;
    while (TextureContainerList) Destroy(call, TextureContainerList);
    call.TakeHandedBack(nullptr);
}
