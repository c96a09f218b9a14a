// One call of the texture store (see storecall.h): the lock, the surfaces handed back
// between apartments, and what is released after the lock.
#include "storecall.h"

#include <new>

namespace {

// The store's lock: made at its first use, which may come from any thread, and kept for
// the process (the module's unload frees the records under it).
CRITICAL_SECTION& StoreLock()
{
    static CRITICAL_SECTION* lock = [] {
        static CRITICAL_SECTION section;
        InitializeCriticalSection(&section);
        return &section;
    }();
    return *lock;
}

// Surfaces released by another apartment than their maker's, waiting for it; under the lock.
std::vector<TextureSurface>& HandedBack()
{
    static std::vector<TextureSurface>* parked = new std::vector<TextureSurface>;
    return *parked;
}

} // namespace

uint64_t StoreApartment()
{
    static volatile LONG64 last = 0;
    thread_local const uint64_t mine = static_cast<uint64_t>(InterlockedIncrement64(&last));
    return mine;
}

StoreCall::StoreCall()
{
    Enter();
    std::vector<TextureSurface>& parked = HandedBack();
    const uint64_t self = StoreApartment();
    for (size_t i = 0; i < parked.size();) {
        if (parked[i].maker != self) {
            ++i;
            continue;
        }
        Take(parked[i]);
        parked.erase(parked.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

StoreCall::~StoreCall()
{
    Leave();
    for (const TextureSurface& s : surfaces_) s.Release();
    for (CTextureContainer* r : records_) delete r;
}

void StoreCall::Leave()
{
    if (locked_) LeaveCriticalSection(&StoreLock());
    locked_ = false;
}

void StoreCall::Enter()
{
    if (!locked_) EnterCriticalSection(&StoreLock());
    locked_ = true;
}

void StoreCall::Drop(const TextureSurface& s)
{
    try {
        if (s.maker == StoreApartment())
            surfaces_.push_back(s);
        else
            HandedBack().push_back(s);
    } catch (const std::bad_alloc&) {
        s.Release();
    }
}

void StoreCall::Take(const TextureSurface& s)
{
    try {
        surfaces_.push_back(s);
    } catch (const std::bad_alloc&) {
        s.Release();
    }
}

void StoreCall::Free(CTextureContainer* record)
{
    try {
        records_.push_back(record);
    } catch (const std::bad_alloc&) {
        delete record;
    }
}

void StoreCall::TakeHandedBack(IDirectDraw7* dd)
{
    std::vector<TextureSurface>& parked = HandedBack();
    for (auto it = parked.begin(); it != parked.end();) {
        if (dd && it->dd != dd) {
            ++it;
            continue;
        }
        Take(*it);
        it = parked.erase(it);
    }
}
