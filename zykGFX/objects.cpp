// CGfxObjects: Add, which loads a bitmap object from a file under its file name, and the objects' DirectDraw.
#include "objects.h"
#include "bitmap.h"
#include "file/file.h"
#include "com/create.h"

using zyk::com::Ptr;

namespace {

// The longest bitmap file an object is loaded from.
constexpr size_t kBitmapFileMax = 256u << 20;

} // namespace

CGfxObjects::~CGfxObjects() { items_.Clear(); }

HRESULT CGfxObjects::put_DD(long dd)
{
    return Member([&] {
        dd_.Hold(dd);
        // Objects already filed are handed the new DirectDraw object too, so all of them reach the
        // device's current one. Objects added later get it in get_Add.
        items_.ForEach([&](const std::wstring&, IObject* object) { object->put_DD(dd_.Handle()); });
    });
}

HRESULT CGfxObjects::put_BackSurface(long surface)
{
    return Member([&] {
        back_.Hold(surface);
        items_.ForEach([&](const std::wstring&, IObject* object) { object->put_BackSurface(back_.Handle()); });
    });
}

HRESULT CGfxObjects::get_Add(BSTR filename, long width, long height, long videoMemory, IDispatch** out)
{
    return Member([&] {
        *zyk::com::CheckedOut(out) = nullptr;
        HRESULT hr = S_OK;
        Ptr<IObject> object = zyk::com::Create<IObject>(CLSID_Object, nullptr, &hr, zyk::com::Through::Com);
        if (!object) throw failure(FAILED(hr) ? hr : E_FAIL, "Object Not Registered.");
        object->put_DD(dd_.Handle());
        object->put_BackSurface(back_.Handle());

        HBITMAP bitmap = nullptr;
        BITMAP bm{};
        if (zyk::file::RunsPastZero(filename)) throw failure(E_FAIL, "Failed to Load Bitmap.");
        // A nonempty name loads the bitmap, and the bitmap's own size replaces width and height.
        // An empty name makes a blank surface of the given size.
        if (filename && *filename) {
            if (gfx::NameLength(filename) > gfx::kNameMax) throw failure(E_FAIL, "Failed to Load Bitmap.");
            bitmap = LoadBitmapFile(filename, kBitmapFileMax);
            if (!bitmap) throw failure(E_FAIL, "Failed to Load Bitmap.");
            GetObjectA(bitmap, sizeof bm, &bm);
            hr = object->Create(bm.bmWidth, bm.bmHeight, videoMemory);
        } else {
            hr = object->Create(width, height, videoMemory);
        }
        long surface = 0;
        if (FAILED(hr) || FAILED(object->get_Surface(&surface)) || !surface) {
            // The GDI bitmap is deleted before throwing, so a surface that could not be made does
            // not leave the bitmap allocated.
            if (bitmap) DeleteObject(bitmap);
            throw failure(E_FAIL, "Surface Not Created.");
        }
        if (bitmap) {
            DDCopyBitmap(zyk::com::FromHandle<IDirectDrawSurface7>(surface), bitmap, 0, 0, bm.bmWidth, bm.bmHeight);
            if (!DeleteObject(bitmap)) throw failure(E_FAIL, "Failed to Remove Loaded Bitmap from Memory.");
        }
        // The screen size is copied only here. A later put_ScreenWidth or put_ScreenHeight on the
        // collection reaches objects added after it, not those already filed.
        object->put_ScreenWidth(screenWidth_);
        object->put_ScreenHeight(screenHeight_);
        // The object is filed under the file name as given, an empty name included.
        items_.Put(filename, object.Get());
        zyk::com::HandOut(object, out, "Object Not Registered.");
    });
}
