// Texture and Textures as a client sees them: the stage settings, loading image files the
// tests write, the states Apply puts on a real device, and the collection's keys.
#include "testkit.h"
#include "images.h"
#include "zyk3D.h"
#include "device_fixture.h"
#include <string>

using device_fixture::DeviceSuite;
using testkit::SystemText;

namespace {

// Error source name that `testkit::ExpectError` checks for failures raised by a single texture
// object.
const wchar_t kTexture[] = L"zyk3D.Texture.1";
// Error source name for failures raised by the texture collection, checked in the collection tests
// below.
const wchar_t kTextures[] = L"zyk3D.Textures.1";

// A file in the temporary folder; returns its full name.
std::wstring Write(const char* name, const testkit::Bytes& bytes)
{
    const std::string path = testkit::TempPath(name);
    testkit::WriteAll(path, std::string(bytes.begin(), bytes.end()));
    return testkit::Widen(path);
}

// Eight wide by four high, while the Targa below is four by eight, so the width and height read
// back show which of the two files is loaded.
std::wstring GreenBmp()
{
    return Write("zyk_green.bmp", testkit::Bmp(8, 4, [](int, int) { return 0x00FF00u; }));
}
std::wstring MagentaTga()
{
    return Write("zyk_magenta.tga", testkit::Tga24(4, 8, [](int, int) { return 0xFF00FFu; }));
}

// `LoadBitmap` takes a BSTR, so the name is copied into one and freed once the call returns,
// whatever its result.
HRESULT Load(ITexture* t, const std::wstring& file)
{
    BSTR b = SysAllocString(file.c_str());
    HRESULT hr = t->LoadBitmap(b);
    SysFreeString(b);
    return hr;
}

// Tests on this fixture get a real device from `DeviceSuite` through `DeviceHandle`, `device_`,
// `SetState` and `State`.
class TextureOnDevice : public DeviceSuite {};

} // namespace

// The getters' results are not checked here; their out values alone show the defaults, and the
// stage and handle start at -1 so a read of 0 proves the getter wrote them.
TEST(TextureTest, ANewTextureHasTheDefaultStageSettings)
{
    ITexture* t = testkit::Create<ITexture>(L"zyk3D.Texture", IID_ITexture);
    ASSERT_NE(t, nullptr);
    TextureCoordIndexes coords;
    TextureMags mag, min;
    TextureWraps wrap;
    TextureColourOps cop, aop;
    TextureArgs c1, c2, a1, a2;
    TextureBlendTypes src, dst;
    long stage = -1, handle = -1;
    t->get_Coords(&coords);
    t->get_MagFilter(&mag);
    t->get_MinFilter(&min);
    t->get_Wrap(&wrap);
    t->get_ColourOp(&cop);
    t->get_AlphaOp(&aop);
    t->get_ColourArg1(&c1);
    t->get_ColourArg2(&c2);
    t->get_AlphaArg1(&a1);
    t->get_AlphaArg2(&a2);
    t->get_SourceBlending(&src);
    t->get_DestBlending(&dst);
    t->get_Stage(&stage);
    EXPECT_EQ(coords, 0x30000);
    EXPECT_EQ(mag, 1);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(wrap, 1);
    EXPECT_EQ(cop, 4);
    EXPECT_EQ(aop, 4);
    EXPECT_EQ(c1, 2);
    EXPECT_EQ(c2, 0);
    EXPECT_EQ(a1, 2);
    EXPECT_EQ(a2, 0);
    EXPECT_EQ(src, 3);
    EXPECT_EQ(dst, 9);
    EXPECT_EQ(stage, 0);
    EXPECT_EQ(t->get_Handle(&handle), S_OK);
    EXPECT_EQ(handle, 0);

    // Any value is stored; DirectDraw is accepted and changes nothing.
    EXPECT_EQ(t->put_ColourOp(static_cast<TextureColourOps>(99)), S_OK);
    t->get_ColourOp(&cop);
    EXPECT_EQ(cop, 99);
    EXPECT_EQ(t->put_DirectDraw(12345), S_OK);
    VARIANT v;
    VariantInit(&v);
    // Reading `DestBlending` through `IDispatch` by name gives the same 9 as the typed getter,
    // after the earlier puts left it alone.
    EXPECT_EQ(testkit::DispGet(t, L"DestBlending", &v), S_OK);
    EXPECT_EQ(V_I4(&v), 9);

    // Without a device the bump settings read 0 and their setters do nothing.
    float bump = -1;
    // With no device the setter still returns S_OK, but the value read back stays 0 rather than
    // the 0.5 just put.
    EXPECT_EQ(t->put_BumpEnvMat00(0.5f), S_OK);
    EXPECT_EQ(t->get_BumpEnvMat00(&bump), S_OK);
    EXPECT_EQ(bump, 0.0f);
    t->Release();
}

// Each missing piece has its own result and error text: no name gives E_POINTER on Apply, and an
// empty name gives E_FAIL with the system text for E_FAIL followed by the message.
TEST(TextureTest, LoadingAndApplyingSayWhatIsMissing)
{
    ITexture* t = testkit::Create<ITexture>(L"zyk3D.Texture", IID_ITexture);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Apply(), E_POINTER);
    testkit::ExpectError(kTexture, IID_ITexture, L"No Filename was given.");
    EXPECT_EQ(Load(t, L""), E_FAIL);
    testkit::ExpectError(kTexture, IID_ITexture, SystemText(E_FAIL) + L"Invalid Filename.");
    // A null BSTR fails like the empty one; its error is taken without checking its text.
    BSTR none = nullptr;
    EXPECT_EQ(t->LoadBitmap(none), E_FAIL);
    testkit::TakeError();

    // A name but no device: Apply says so; the name is kept although nothing loaded.
    HRESULT hr = Load(t, GreenBmp());
    EXPECT_TRUE(FAILED(hr));
    testkit::TakeError();
    EXPECT_EQ(t->Apply(), E_POINTER);
    testkit::ExpectError(kTexture, IID_ITexture, SystemText(E_POINTER) + L"Device Not Initialised.");
    BSTR name = nullptr;
    EXPECT_EQ(t->get_Name(&name), S_OK);
    EXPECT_NE(name, nullptr);
    SysFreeString(name);
    // `Free` drops the name as well: after it, `get_Name` succeeds and hands back a null BSTR.
    EXPECT_EQ(t->Free(), S_OK);
    EXPECT_EQ(t->get_Name(&name), S_OK);
    EXPECT_EQ(name, nullptr);
    t->Release();
}

TEST_F(TextureOnDevice, BitmapsAndTargaFilesLoadAndApplyPutsTheStatesInOrder)
{
    ITexture* t = testkit::Create<ITexture>(L"zyk3D.Texture", IID_ITexture);
    ASSERT_NE(t, nullptr);
    t->put_Device(DeviceHandle());
    // On failure the pending error description is printed, so a loader message appears in the test
    // output.
    ASSERT_EQ(Load(t, GreenBmp()), S_OK) << testkit::Narrow(testkit::TakeError().description);
    long w = 0, h = 0, handle = 0;
    EXPECT_EQ(t->get_width(&w), S_OK);
    EXPECT_EQ(t->get_Height(&h), S_OK);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(t->get_Handle(&handle), S_OK);
    // A loaded texture has a nonzero handle, which further down equals the surface bound on the
    // device.
    EXPECT_NE(handle, 0);

    // Apply puts the settings on the texture's stage and binds the surface there.
    t->put_Stage(1);
    t->put_MagFilter(tm_Linear);
    // Blending is switched off first, so the 1 read after Apply shows that Apply switched it on.
    SetState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    ASSERT_EQ(t->Apply(), S_OK);
    DWORD value = 0;
    device_->GetTextureStageState(1, D3DTSS_MAGFILTER, &value);
    // The stored `tm_Linear` reaches stage 1 as 2, while the texture-coordinate and
    // colour-operation defaults arrive unchanged.
    EXPECT_EQ(value, 2u);
    device_->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &value);
    EXPECT_EQ(value, 0x30000u);
    device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, 4u);
    EXPECT_EQ(State(D3DRENDERSTATE_SRCBLEND), 3u);
    EXPECT_EQ(State(D3DRENDERSTATE_DESTBLEND), 9u);
    EXPECT_EQ(State(D3DRENDERSTATE_ALPHABLENDENABLE), 1u);
    // `WRAP0` is read even though the texture sits on stage 1; the value checked is whatever Apply
    // leaves there.
    EXPECT_EQ(State(D3DRENDERSTATE_WRAP0), 3u);
    IDirectDrawSurface7* bound = nullptr;
    ASSERT_EQ(device_->GetTexture(1, &bound), S_OK);
    EXPECT_EQ(bound, reinterpret_cast<IDirectDrawSurface7*>(handle));
    if (bound) bound->Release();
    // Unbinding stage 1 means the device no longer holds the surface after the texture is released
    // at the end.
    device_->SetTexture(1, nullptr);

    // The bump settings live on the stage.
    EXPECT_EQ(t->put_BumpEnvMat01(0.25f), S_OK);
    float bump = 0;
    t->get_BumpEnvMat01(&bump);
    EXPECT_EQ(bump, 0.25f);

    // Name put loads another file: a Targa.
    BSTR tga = SysAllocString(MagentaTga().c_str());
    // Putting a name loads that file, and the size swaps to four by eight, which proves the Targa
    // replaced the bitmap.
    EXPECT_EQ(t->put_Name(tga), S_OK);
    SysFreeString(tga);
    t->get_width(&w);
    t->get_Height(&h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 8);

    // A file that is not an image: the code of the loader and its text.
    HRESULT hr = Load(t, Write("zyk_notimage.bmp", testkit::Bytes{'n', 'o', 't'}));
    EXPECT_TRUE(FAILED(hr));
    auto e = testkit::TakeError();
    EXPECT_TRUE(e.present);
    t->Release();
}

// Loading one file twice keeps one entry keyed by the file name, and `Item` with that name returns
// the object from the second load.
TEST_F(TextureOnDevice, TexturesFileByNameAndKeepOneAddedTexture)
{
    ITextures* textures = testkit::Create<ITextures>(L"zyk3D.Textures", IID_ITextures);
    ASSERT_NE(textures, nullptr);
    textures->put_Device(DeviceHandle());
    const std::wstring file = GreenBmp();
    BSTR b = SysAllocString(file.c_str());
    IDispatch* d = nullptr;
    ASSERT_EQ(textures->get_LoadFile(b, &d), S_OK);
    d->Release();
    IDispatch* second = nullptr;
    ASSERT_EQ(textures->get_LoadFile(b, &second), S_OK);
    long n = 0;
    textures->get_Count(&n);
    EXPECT_EQ(n, 1);
    VARIANT key = testkit::VarBstr(file.c_str()), item;
    VariantInit(&item);
    ASSERT_EQ(textures->Item(key, &item), S_OK);
    EXPECT_EQ(V_DISPATCH(&item), second);
    VariantClear(&item);
    VariantClear(&key);
    second->Release();
    SysFreeString(b);

    // Three adds without a name leave one more entry rather than three, so the count becomes 2.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(textures->get_Add(&d), S_OK);
        d->Release();
    }
    textures->get_Count(&n);
    EXPECT_EQ(n, 2); // the file and "Unnamed"

    BSTR missing = SysAllocString(L"Z:\\no\\such\\texture.bmp");
    // A file that does not exist fails with a null out pointer, error text ending in the load
    // message, the collection's source, and the count unchanged.
    HRESULT hr = textures->get_LoadFile(missing, &d);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(d, nullptr);
    auto e = testkit::TakeError();
    EXPECT_TRUE(testkit::EndsWith(e.description, L"Failed to Load Texture."));
    EXPECT_EQ(e.source, kTextures);
    SysFreeString(missing);
    textures->get_Count(&n);
    EXPECT_EQ(n, 2);

    // `Caps` returns an `IDispatch` whose `ITextureCaps` reports a positive maximum width for this
    // device.
    ASSERT_EQ(textures->get_Caps(&d), S_OK);
    ITextureCaps* caps = nullptr;
    d->QueryInterface(IID_ITextureCaps, reinterpret_cast<void**>(&caps));
    d->Release();
    long max = 0;
    EXPECT_EQ(caps->get_MaxWidth(&max), S_OK);
    EXPECT_GT(max, 0);
    caps->Release();

    // After `Free` the collection is empty and `Caps` fails with E_POINTER; clearing the error
    // first shows this failure raises no error info.
    EXPECT_EQ(textures->Free(), S_OK);
    textures->get_Count(&n);
    EXPECT_EQ(n, 0);
    testkit::ClearError();
    EXPECT_EQ(textures->get_Caps(&d), E_POINTER);
    EXPECT_FALSE(testkit::TakeError().present);
    textures->Release();
}

TEST_F(TextureOnDevice, LongNamesLoadAndAFailedLoadLeavesNoPicture)
{
    ITexture* t = testkit::Create<ITexture>(L"zyk3D.Texture", IID_ITexture);
    ASSERT_NE(t, nullptr);
    t->put_Device(DeviceHandle());
    // A game installed under a deep folder: a full name of well over 80 characters.
    const std::string longName = "zyk_" + std::string(120, 'd') + ".bmp";
    const std::wstring file = Write(longName.c_str(), testkit::Bmp(8, 4, [](int, int) { return 0x0000FFu; }));
    ASSERT_GT(file.size(), 130u);
    BSTR name = nullptr;

    // After a file that is no image, a missing one or an empty name, the old picture is
    // gone: no handle, no size, and Apply has nothing to apply.
    const std::wstring notImage = Write("zyk_notimage.bmp", testkit::Bytes{'n', 'o', 't'});
    // Each bad input follows a fresh good load, so every pass starts with a picture whose handle
    // is nonzero.
    for (const std::wstring& bad : {notImage, std::wstring(L"Z:\\no\\such\\texture.bmp"), std::wstring()}) {
        ASSERT_EQ(Load(t, file), S_OK) << testkit::Narrow(testkit::TakeError().description);
        t->get_Name(&name);
        EXPECT_EQ(std::wstring(name ? name : L""), file);
        SysFreeString(name);
        long handle = 0, w = -1, h = -1;
        t->get_Handle(&handle);
        EXPECT_NE(handle, 0);

        EXPECT_TRUE(FAILED(Load(t, bad)));
        testkit::TakeError();
        // After the failed load `get_Handle` still succeeds but gives 0, while width and height
        // fail with E_FAIL and set their outputs to 0.
        EXPECT_EQ(t->get_Handle(&handle), S_OK);
        EXPECT_EQ(handle, 0);
        EXPECT_EQ(t->get_width(&w), E_FAIL);
        testkit::ExpectError(kTexture, IID_ITexture, SystemText(E_FAIL) + L"Failed to Obtain Surface for Texture.");
        EXPECT_EQ(t->get_Height(&h), E_FAIL);
        testkit::TakeError();
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        // Apply reports that no name was given, so the failed load cleared the name along with the
        // surface.
        EXPECT_EQ(t->Apply(), E_POINTER);
        testkit::ExpectError(kTexture, IID_ITexture, L"No Filename was given.");
    }
    t->Release();
}

// A name the ANSI code page would change is refused, never mapped best-fit onto another
// file: "\u0174all.bmp" beside "Wall.bmp" does not load "Wall.bmp".
TEST_F(TextureOnDevice, ANameTheCodePageWouldChangeIsRefused)
{
    // Dropping the last eight characters, the length of "Wall.bmp", leaves the folder with its
    // separator, so the lookalike sits in the same folder as the real file.
    const std::wstring wall = Write("Wall.bmp", testkit::Bmp(4, 4, [](int, int) { return 0x0000FFu; }));
    BSTR lookalike = SysAllocString((wall.substr(0, wall.size() - 8) + L"\u0174all.bmp").c_str());
    ITextures* textures = testkit::Create<ITextures>(L"zyk3D.Textures", IID_ITextures);
    ITexture* t = testkit::Create<ITexture>(L"zyk3D.Texture", IID_ITexture);
    ASSERT_TRUE(textures && t);
    textures->put_Device(DeviceHandle());
    t->put_Device(DeviceHandle());
    IDispatch* d = nullptr;
    // The collection and the single texture both fail with E_FAIL, and each reports its own source
    // and message.
    EXPECT_EQ(textures->get_LoadFile(lookalike, &d), E_FAIL);
    testkit::ExpectError(kTextures, IID_ITextures, SystemText(E_FAIL) + L"Failed to Load Texture.");
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(t->LoadBitmap(lookalike), E_FAIL);
    testkit::ExpectError(kTexture, IID_ITexture, SystemText(E_FAIL) + L"Invalid Filename.");
    long handle = -1;
    // The refused name never produced a surface, so the handle reads 0.
    EXPECT_EQ(t->get_Handle(&handle), S_OK);
    EXPECT_EQ(handle, 0);
    SysFreeString(lookalike);
    t->Release();
    textures->Release();
}
