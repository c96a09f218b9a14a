// One call of the texture store: the store's one process-wide lock, and what a call takes out
// under it, released once it is left. The store (texturestore.cpp) and its folder
// (texturepath.cpp) take the lock through it alone.
#pragma once
#include "texturerecord.h"

#include <cstdint>
#include <vector>

// The calling thread's apartment, as the store tells apartments apart: a number given to
// each thread once, never given again.
uint64_t StoreApartment();

// Holds the store's lock while it lives (until Leave; a thread may take it again) and, at its
// end, releases outside the lock what the call took out: its own apartment's surfaces and the
// records it freed. No platform call may run under the lock. On entry it takes what other
// apartments handed back to this one, so that the maker releases those at its next use of
// the store.
class StoreCall {
public:
    StoreCall();
    ~StoreCall();
    StoreCall(const StoreCall&) = delete;
    StoreCall& operator=(const StoreCall&) = delete;

    void Leave();
    void Enter();

    // A surface let go under the lock: released after it when it is this apartment's, else
    // handed back to its maker. Without memory to keep it, it is released at once.
    void Drop(const TextureSurface& s);
    // A surface released after the lock, whichever apartment made it.
    void Take(const TextureSurface& s);
    // A record out of the list and of every other thread's reach, deleted after the lock.
    void Free(CTextureContainer* record);
    // Takes the surfaces handed back that were made on dd, or every one for a null dd.
    void TakeHandedBack(IDirectDraw7* dd);

private:
    bool locked_ = false;
    std::vector<TextureSurface> surfaces_;
    std::vector<CTextureContainer*> records_;
};
