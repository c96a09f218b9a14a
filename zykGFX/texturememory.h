// CTextureMemory: the texture memory of a DirectDraw object.
#pragma once
#include "gfx.h"
#include "com/generation.h"
#include "com/object.h"

// Free and total texture memory of a DirectDraw object; once the device lets it go, the
// figures fail as without one.
class CTextureMemory : public zyk::com::CoClass<ITextureMemory, &IID_ITextureMemory, &CLSID_TextureMemory> {
public:
    CTextureMemory()
    {
        TakesOnHandOn([this](const zyk::com::Handing& h) { return put_DD(h.Of(IID_IDirectDraw7)); });
    }
    HRESULT STDMETHODCALLTYPE get_Free(long* out) override { return Query(out, true, "get_Free"); }
    HRESULT STDMETHODCALLTYPE get_Total(long* out) override { return Query(out, false, "get_Total"); }
    HRESULT STDMETHODCALLTYPE put_DD(long dd) override;

private:
    HRESULT Query(long* out, bool free, const char* member);

    zyk::com::Handed<IDirectDraw7> dd_{OwnTie()};
};
