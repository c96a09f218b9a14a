// Children that their owner let go: removed from their collection, the collection cleared,
// the device freed or released by the client. A child the client still holds answers its
// "... Not Initialised." failure for every member that needs the device, and goes on
// answering the members that need nothing of it. A device initialised again lets none go:
// the scene it holds carries over to the new device.
#include "testkit.h"
#include "zyk3D.h"
#include "device_fixture.h"
#include "images.h"
#include <string>

using device_fixture::FakeDevice;
using testkit::ExpectError;
using testkit::SystemText;
using testkit::TakeError;

namespace {

// The text each let-go child reports from a member that needs the device: the system message for
// E_POINTER followed by the engine's own words, so ExpectError can compare the whole description.
const std::wstring kNoDevice = SystemText(E_POINTER) + L"Device Not Initialised.";

// Holds one BSTR for a scope, so names and paths handed to get_Add, put_Name, Save or Load are
// freed when the block ends, also when an ASSERT leaves the test early.
struct Text {
    explicit Text(const wchar_t* s) : b(SysAllocString(s)) {}
    ~Text() { SysFreeString(b); }
    BSTR b;
};

// Calls a getter through a member pointer, expects S_OK and asks testkit::As for the wanted
// interface; every caller releases the returned pointer once, so it owns one reference.
template <class T, class Owner>
T* ChildOf(Owner* owner, HRESULT (STDMETHODCALLTYPE Owner::*getter)(IDispatch**), REFIID iid)
{
    IDispatch* d = nullptr;
    EXPECT_EQ((owner->*getter)(&d), S_OK);
    return testkit::As<T>(d, iid);
}

// Looks a member up by its string key through Item and gives nullptr for any result but S_OK, so a
// lookup that fails can be asserted against. The key is cleared whatever Item returned, which
// frees its BSTR.
template <class T, class List>
T* Named(List* list, const wchar_t* name, REFIID iid)
{
    VARIANT key = testkit::VarBstr(name), out;
    VariantInit(&out);
    HRESULT hr = list->Item(key, &out);
    VariantClear(&key);
    return hr == S_OK ? testkit::As<T>(V_DISPATCH(&out), iid) : nullptr;
}

// Hands back Remove's HRESULT unchanged, so the test decides what it expects; the key VARIANT is
// cleared after the call either way.
template <class List>
HRESULT RemoveNamed(List* list, const wchar_t* name)
{
    VARIANT key = testkit::VarBstr(name);
    HRESULT hr = list->Remove(key);
    VariantClear(&key);
    return hr;
}

// The Text frees the name only when this function returns, after get_Add has used it; the camera
// is filed under that name.
ICamera* AddCamera(ICameras* cameras, const wchar_t* name)
{
    Text n(name);
    IDispatch* d = nullptr;
    EXPECT_EQ(cameras->get_Add(n.b, &d), S_OK);
    return testkit::As<ICamera>(d, IID_ICamera);
}

// A point light with fixed arguments; the 10.0f before the out pointer is what get_Range later
// reads back in the cleared-light test.
HRESULT AddLight(ILights* lights, IDispatch** out)
{
    return lights->get_Add(lt_Point, 0, 0, 0, 1, 1, 1, 1, 1.0f, 0.0f, 1.0f, 10.0f, out);
}

// Devices on one shared window: showing and destroying windows is slow under Wine.
class LetGo : public ::testing::Test {
protected:
    // The window is 160 by 120, the size Initialise asks for, and the sprite at 80, 60 in a later
    // test sits at its centre.
    static void SetUpTestSuite() { window = testkit::CreateTestWindow(160, 120); }
    static void TearDownTestSuite()
    {
        DestroyWindow(window);
        window = nullptr;
    }
    // Messages queued by a test's device work are pumped before the next test starts.
    void TearDown() override { testkit::PumpMessages(); }

    // The HWND travels as a long through LONG_PTR. As an ASSERT inside a helper, a failure returns
    // only from this function, and the caller goes on; the streamed description is the error the
    // failed Initialise left.
    static void Initialise(IDevice3D* d)
    {
        d->put_Window(static_cast<long>(reinterpret_cast<LONG_PTR>(window)));
        ASSERT_EQ(d->Initialise(0, 160, 120, VARIANT_FALSE, 0), S_OK) << testkit::Narrow(TakeError().description);
    }
    // Creates a device by ProgID and initialises it on the shared window; it returns null only
    // when creation fails, which each caller checks with ASSERT_NE.
    static IDevice3D* Ready()
    {
        IDevice3D* d = testkit::Create<IDevice3D>(L"zyk3D.Device3D", IID_IDevice3D);
        if (d) Initialise(d);
        return d;
    }
    // One HWND for every LetGo test, set in SetUpTestSuite and reset to null once DestroyWindow
    // has run.
    static inline HWND window = nullptr;
};

} // namespace

TEST_F(LetGo, CamerasAfterRemoveASecondInitialiseAndFree)
{
    IDevice3D* d = Ready();
    ASSERT_NE(d, nullptr);
    // The collection is taken while the device is live and kept to the end, so its Add can still
    // be tried after Free.
    ICameras* cameras = ChildOf<ICameras>(d, &IDevice3D::get_Cameras, IID_ICameras);
    ICamera* removed = AddCamera(cameras, L"c");
    // "Default" is the camera an initialised device files by itself; it is held to compare with
    // the one found after the second Initialise.
    ICamera* first = Named<ICamera>(cameras, L"Default", IID_ICamera);
    ASSERT_TRUE(removed && first);
    // Update succeeds while the camera is filed, so the later E_POINTER comes from the removal
    // alone.
    EXPECT_EQ(removed->Update(), S_OK);
    EXPECT_EQ(RemoveNamed(cameras, L"c"), S_OK);
    EXPECT_EQ(removed->Rotate(0.5f, 0, 0), E_POINTER);
    ExpectError(L"zyk3D.Camera.1", IID_ICamera, kNoDevice);
    EXPECT_EQ(removed->Update(), E_POINTER);
    ExpectError(L"zyk3D.Camera.1", IID_ICamera, kNoDevice);
    // The value of -1 means a get_X that wrote nothing would fail the check against 0.0f.
    float x = -1;
    EXPECT_EQ(removed->get_X(&x), S_OK); // the refused turn was not made
    EXPECT_EQ(x, 0.0f);
    Text name(L"kept");
    // put_Name needs nothing of the device, so the removed camera still takes it.
    EXPECT_EQ(removed->put_Name(name.b), S_OK);

    // A second Initialise carries the filed cameras over to the new device: the "Default"
    // stays the one the client holds, and the removed camera stays let go.
    Initialise(d);
    // The held Default works at once on the new device, before any new lookup.
    EXPECT_EQ(first->Update(), S_OK);
    ICamera* second = Named<ICamera>(cameras, L"Default", IID_ICamera);
    EXPECT_EQ(second, first);
    long count = 0;
    // A count of 1 means the new device holds only Default; the removed "c" did not come back with
    // the scene.
    EXPECT_EQ(cameras->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(removed->Update(), E_POINTER);
    ExpectError(L"zyk3D.Camera.1", IID_ICamera, kNoDevice);

    // Free lets go even the Default camera the client holds through both first and second.
    EXPECT_EQ(d->Free(), S_OK);
    EXPECT_EQ(second->Update(), E_POINTER);
    ExpectError(L"zyk3D.Camera.1", IID_ICamera, kNoDevice);
    // The out pointer starts at 1, so the check against nullptr proves the failing get_Add writes
    // null rather than leaving the value.
    IDispatch* made = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(cameras->get_Add(name.b, &made), E_POINTER);
    ExpectError(L"zyk3D.Cameras.1", IID_ICameras, kNoDevice);
    EXPECT_EQ(made, nullptr);
    // first and second are the same camera, but each came from its own lookup with its own
    // reference, so each is released once.
    for (IUnknown* u : std::initializer_list<IUnknown*>{removed, first, second, cameras, d}) u->Release();
}

TEST_F(LetGo, LightsAndCamerasAfterClearAndAfterTheClientReleasedTheDevice)
{
    IDevice3D* d = Ready();
    ASSERT_NE(d, nullptr);
    // Both collections are taken before the device is released, so the test still holds them
    // afterwards.
    ILights* lights = ChildOf<ILights>(d, &IDevice3D::get_Lights, IID_ILights);
    ICameras* cameras = ChildOf<ICameras>(d, &IDevice3D::get_Cameras, IID_ICameras);
    IDispatch* made = nullptr;
    ASSERT_EQ(AddLight(lights, &made), S_OK);
    ILight* cleared = testkit::As<ILight>(made, IID_ILight);
    // Update succeeds while the light is filed; Clear then lets it go.
    EXPECT_EQ(cleared->Update(), S_OK);
    EXPECT_EQ(lights->Clear(), S_OK);
    EXPECT_EQ(cleared->Update(), E_POINTER);
    ExpectError(L"zyk3D.Light.1", IID_ILight, kNoDevice);
    // Enabling a let-go light needs the device and is refused, like Update.
    EXPECT_EQ(cleared->put_Enabled(VARIANT_TRUE), E_POINTER);
    ExpectError(L"zyk3D.Light.1", IID_ILight, kNoDevice);
    float range = 0;
    // get_Range needs no device and reads the stored 10.0f that AddLight gave.
    EXPECT_EQ(cleared->get_Range(&range), S_OK);
    EXPECT_EQ(range, 10.0f);

    // This light stays filed; only the client's release of the device lets it go.
    ASSERT_EQ(AddLight(lights, &made), S_OK);
    ILight* held = testkit::As<ILight>(made, IID_ILight);
    // The test gives up its reference to the device but keeps the children; from here on every
    // shown member that needs the device fails on them.
    d->Release();
    VARIANT_BOOL on = -1;
    EXPECT_EQ(held->get_Enabled(&on), E_POINTER);
    ExpectError(L"zyk3D.Light.1", IID_ILight, kNoDevice);
    long max = 0;
    // Even reading the maximum number of lights needs the device.
    EXPECT_EQ(lights->get_Max(&max), E_POINTER);
    ExpectError(L"zyk3D.Lights.1", IID_ILights, kNoDevice);
    EXPECT_EQ(AddLight(lights, &made), E_POINTER);
    ExpectError(L"zyk3D.Lights.1", IID_ILights, kNoDevice);
    Text name(L"late");
    // The cameras collection, taken earlier from the same device, refuses new cameras as well.
    EXPECT_EQ(cameras->get_Add(name.b, &made), E_POINTER);
    ExpectError(L"zyk3D.Cameras.1", IID_ICameras, kNoDevice);
    // The device was released before these calls, so only children and collections are left to
    // release.
    held->Release();
    cleared->Release();
    cameras->Release();
    lights->Release();
}

TEST(LetGoObjects, AnObjectAndTheChildrenItHandsTheDevice)
{
    // A new object's material finds no device and leaves no report for the client.
    testkit::ClearError();
    // ClearError beforehand means TakeError sees only what creating the object left behind.
    IObject* fresh = testkit::Create<IObject>(L"zyk3D.Object", IID_IObject);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(TakeError().present);
    fresh->Release();

    // The fake's handle stands for both the device and Direct3D, so objects the collection makes
    // get a device without a window.
    FakeDevice fake;
    IObjects* objects = testkit::Create<IObjects>(L"zyk3D.Objects", IID_IObjects);
    ASSERT_NE(objects, nullptr);
    // The device is set before get_Add, since a device reaches only objects made after it.
    objects->put_Device(fake.Handle());
    objects->put_Direct3D(fake.Handle());
    Text name(L"o");
    IDispatch* made = nullptr;
    ASSERT_EQ(objects->get_Add(name.b, VARIANT_TRUE, &made), S_OK);
    IObject* o = testkit::As<IObject>(made, IID_IObject);
    // The children are taken while the object is filed, so the removal below must let them go too.
    IMaterial* material = ChildOf<IMaterial>(o, &IObject::get_Material, IID_IMaterial);
    IPoints* points = ChildOf<IPoints>(o, &IObject::get_Points, IID_IPoints);
    IParts* parts = ChildOf<IParts>(o, &IObject::get_Parts, IID_IParts);
    // All three succeed on the fake device, so each later failure comes from the removal.
    EXPECT_EQ(material->Apply(), S_OK);
    EXPECT_EQ(points->Render(0), S_OK);
    EXPECT_EQ(parts->Render(), S_OK);

    // Removing "o" lets go the object and each of its children the client holds.
    EXPECT_EQ(RemoveNamed(objects, L"o"), S_OK);
    EXPECT_EQ(o->Render(), E_POINTER);
    ExpectError(L"zyk3D.Object.1", IID_IObject, kNoDevice);
    EXPECT_EQ(material->Apply(), E_POINTER);
    ExpectError(L"zyk3D.Material.1", IID_IMaterial, kNoDevice);
    EXPECT_EQ(points->Render(0), E_POINTER);
    ExpectError(L"zyk3D.Points.1", IID_IPoints, kNoDevice);
    EXPECT_EQ(parts->Render(), E_FAIL); // the parts' own answer without a device
    // Move only stores the position and needs no device.
    EXPECT_EQ(o->Move(1, 2, 3), S_OK);
    IDispatch* point = nullptr;
    EXPECT_EQ(points->get_Add(1, 2, 3, &point), S_OK); // needs nothing of the device
    point->Release();
    // Children are released before the object and the collection that made them.
    for (IUnknown* u : std::initializer_list<IUnknown*>{parts, points, material, o, objects}) u->Release();
}

TEST_F(LetGo, AnObjectReadFromAWorldFileTakesItsChildrenWhenItGoes)
{
    IDevice3D* d = Ready();
    ASSERT_NE(d, nullptr);
    IObjects* objects = ChildOf<IObjects>(d, &IDevice3D::get_Objects, IID_IObjects);
    Text name(L"ship");
    IDispatch* made = nullptr;
    ASSERT_EQ(objects->get_Add(name.b, VARIANT_TRUE, &made), S_OK);
    // Only the collection keeps the object, so the "ship" found after Load is one read from the
    // file.
    made->Release();
    Text file(testkit::Widen(testkit::TempPath("letgo_world.txt")).c_str());
    // Saving and loading into the same device replaces the object with one made by Load.
    EXPECT_EQ(d->Save(file.b), S_OK);
    EXPECT_EQ(d->Load(file.b), S_OK);
    IObject* ship = Named<IObject>(objects, L"ship", IID_IObject);
    ASSERT_NE(ship, nullptr);
    IMaterial* material = ChildOf<IMaterial>(ship, &IObject::get_Material, IID_IMaterial);
    // The loaded object's material works on the device before the removal.
    EXPECT_EQ(material->Apply(), S_OK);
    // An object read from a world file lets its children go on removal, like one made by Add.
    EXPECT_EQ(RemoveNamed(objects, L"ship"), S_OK);
    EXPECT_EQ(material->Apply(), E_POINTER);
    ExpectError(L"zyk3D.Material.1", IID_IMaterial, kNoDevice);
    for (IUnknown* u : std::initializer_list<IUnknown*>{material, ship, objects, d}) u->Release();
}

TEST_F(LetGo, TexturesAndTheirCapsAfterClearAndFree)
{
    IDevice3D* d = Ready();
    ASSERT_NE(d, nullptr);
    ITextures* textures = ChildOf<ITextures>(d, &IDevice3D::get_Textures, IID_ITextures);
    IDispatch* made = nullptr;
    ASSERT_EQ(textures->get_Add(&made), S_OK);
    ITexture* cleared = testkit::As<ITexture>(made, IID_ITexture);
    // Before any name, Apply fails with its own text, which differs from the one after Clear; the
    // change of text shows the let-go.
    EXPECT_EQ(cleared->Apply(), E_POINTER);
    ExpectError(L"zyk3D.Texture.1", IID_ITexture, L"No Filename was given.");
    EXPECT_EQ(textures->Clear(), S_OK);
    EXPECT_EQ(cleared->Apply(), E_POINTER);
    ExpectError(L"zyk3D.Texture.1", IID_ITexture, kNoDevice);
    Text image(L"letgo.bmp");
    // After Clear, setting a name needs the device and is refused, and get_Name then still reads
    // null.
    EXPECT_EQ(cleared->put_Name(image.b), E_POINTER);
    ExpectError(L"zyk3D.Texture.1", IID_ITexture, kNoDevice);
    // The value of 1 means the check against nullptr proves get_Name writes null.
    BSTR kept = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(cleared->get_Name(&kept), S_OK);
    EXPECT_EQ(kept, nullptr);

    ASSERT_EQ(textures->get_Add(&made), S_OK);
    ITexture* freed = testkit::As<ITexture>(made, IID_ITexture);
    // The caps come from the collection before Free, so Free must let them go as well.
    ITextureCaps* caps = ChildOf<ITextureCaps>(textures, &ITextures::get_Caps, IID_ITextureCaps);
    long width = 0;
    // Only the S_OK is checked while the device is live; the width itself is not compared.
    EXPECT_EQ(caps->get_MaxWidth(&width), S_OK);
    // Free on the collection lets go both the texture it filed and the caps.
    EXPECT_EQ(textures->Free(), S_OK);
    EXPECT_EQ(freed->Apply(), E_POINTER);
    ExpectError(L"zyk3D.Texture.1", IID_ITexture, kNoDevice);
    EXPECT_EQ(caps->get_MaxWidth(&width), E_POINTER);
    ExpectError(L"zyk3D.TextureCaps.1", IID_ITextureCaps,
                SystemText(E_POINTER) + L"Failed to obtain Device Information.");
    // The failing read is expected to leave width at 0.
    EXPECT_EQ(width, 0);
    for (IUnknown* u : std::initializer_list<IUnknown*>{caps, freed, cleared, textures, d}) u->Release();
}

TEST_F(LetGo, ShapesSpritesAndTheFogAcrossFreeAndInitialise)
{
    IDevice3D* d = Ready();
    ASSERT_NE(d, nullptr);
    ISimpleObjects* shapes = ChildOf<ISimpleObjects>(d, &IDevice3D::get_SimpleObjects, IID_ISimpleObjects);
    ISprites* sprites = ChildOf<ISprites>(d, &IDevice3D::get_Sprites, IID_ISprites);
    IFog* fog = ChildOf<IFog>(d, &IDevice3D::get_Fog, IID_IFog);
    Text name(L"b");
    IDispatch* made = nullptr;
    // The box and the sprite share the name "b", each in its own collection.
    ASSERT_EQ(shapes->get_AddBox(name.b, 1, 1, 1, &made), S_OK);
    ISimpleObject* box = testkit::As<ISimpleObject>(made, IID_ISimpleObject);
    ASSERT_EQ(sprites->get_Add(name.b, 1.0f, 0, 1, &made), S_OK);
    ISprite* sprite = testkit::As<ISprite>(made, IID_ISprite);
    // The fog mode is set while live, so the later refusal comes from Free.
    EXPECT_EQ(fog->put_Mode(fm_Exp), S_OK);

    EXPECT_EQ(d->Free(), S_OK);
    EXPECT_EQ(box->Render(), E_POINTER);
    // Render reports the shape's own "SimpleObject Not Initialised." text, while put_Type below
    // reports the device text.
    ExpectError(L"zyk3D.SimpleObject.1", IID_ISimpleObject, SystemText(E_POINTER) + L"SimpleObject Not Initialised.");
    EXPECT_EQ(box->put_Type(sot_Box), E_POINTER);
    ExpectError(L"zyk3D.SimpleObject.1", IID_ISimpleObject, kNoDevice);
    EXPECT_EQ(sprite->Render(), E_POINTER);
    ExpectError(L"zyk3D.Sprite.1", IID_ISprite, kNoDevice);
    EXPECT_EQ(fog->put_Mode(fm_Exp), E_POINTER);
    // put_Mode reports "Fog unavailable." with no system prefix, while get_RangeBased reports the
    // device text.
    ExpectError(L"zyk3D.Fog.1", IID_IFog, L"Fog unavailable.");
    VARIANT_BOOL ranged = 0;
    EXPECT_EQ(fog->get_RangeBased(&ranged), E_POINTER);
    ExpectError(L"zyk3D.Fog.1", IID_IFog, kNoDevice);

    // The shapes and sprites stay with the device; those of the freed device stay let go,
    // new ones are made on the new device.
    Initialise(d);
    // The box let go by Free stays let go after the device is initialised again.
    EXPECT_EQ(box->put_Type(sot_Box), E_POINTER);
    // The error is taken and dropped so it does not linger into the next calls.
    TakeError();
    // The same name "b" makes a new box on the new device, which accepts put_Type.
    ASSERT_EQ(shapes->get_AddBox(name.b, 2, 2, 2, &made), S_OK);
    ISimpleObject* again = testkit::As<ISimpleObject>(made, IID_ISimpleObject);
    EXPECT_EQ(again->put_Type(sot_Sphere), S_OK);
    for (IUnknown* u : std::initializer_list<IUnknown*>{again, fog, sprite, box, sprites, shapes, d}) u->Release();
}

TEST_F(LetGo, ADeviceTakenFromTheAdapterListWorksWithoutTheList)
{
    // The adapter list is made on its own, not through a device.
    IDevices* list = testkit::Create<IDevices>(L"zyk3D.Devices", IID_IDevices);
    ASSERT_NE(list, nullptr);
    // Index 1 gives the first item.
    VARIANT first = testkit::VarI4(1), item;
    VariantInit(&item);
    ASSERT_EQ(list->Item(first, &item), S_OK);
    IDevice3D* d = testkit::As<IDevice3D>(V_DISPATCH(&item), IID_IDevice3D);
    // The list is released before the device is used, so the device must not rely on it.
    list->Release();
    ASSERT_NE(d, nullptr);
    Initialise(d);
    ICameras* cameras = ChildOf<ICameras>(d, &IDevice3D::get_Cameras, IID_ICameras);
    ICamera* camera = Named<ICamera>(cameras, L"Default", IID_ICamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Update(), S_OK);
    // Both the camera and the device's own Update succeed without the list.
    EXPECT_EQ(d->Update(), S_OK);
    for (IUnknown* u : std::initializer_list<IUnknown*>{camera, cameras, d}) u->Release();
}

TEST_F(LetGo, ASecondInitialiseCarriesTheSceneOverToTheNewDevice)
{
    IDevice3D* d = Ready();
    ASSERT_NE(d, nullptr);
    ILights* lights = ChildOf<ILights>(d, &IDevice3D::get_Lights, IID_ILights);
    IObjects* objects = ChildOf<IObjects>(d, &IDevice3D::get_Objects, IID_IObjects);
    IFog* fog = ChildOf<IFog>(d, &IDevice3D::get_Fog, IID_IFog);
    ISimpleObjects* shapes = ChildOf<ISimpleObjects>(d, &IDevice3D::get_SimpleObjects, IID_ISimpleObjects);
    IDispatch* made = nullptr;
    ASSERT_EQ(AddLight(lights, &made), S_OK);
    ILight* light = testkit::As<ILight>(made, IID_ILight);
    EXPECT_EQ(light->put_Enabled(VARIANT_FALSE), S_OK);
    EXPECT_EQ(fog->put_Mode(fm_Exp), S_OK);
    Text name(L"a");
    ASSERT_EQ(objects->get_Add(name.b, VARIANT_TRUE, &made), S_OK);
    IObject* object = testkit::As<IObject>(made, IID_IObject);
    ASSERT_EQ(shapes->get_AddBox(name.b, 1, 1, 1, &made), S_OK);
    ISimpleObject* box = testkit::As<ISimpleObject>(made, IID_ISimpleObject);
    // A reference of the test's own on the device's DirectDraw object: the last one left
    // once the device let go of it.
    auto directDraw = [&] {
        // The handle arrives as a long and is turned back into a pointer through LONG_PTR. AddRef
        // is called only when it is non-null, so the test holds a reference of its own.
        long handle = 0;
        EXPECT_EQ(d->get_DirectDraw(&handle), S_OK);
        IDirectDraw7* dd = reinterpret_cast<IDirectDraw7*>(static_cast<LONG_PTR>(handle));
        if (dd) dd->AddRef();
        return dd;
    };

    // Another size: the members work on the new device, with the states they set on the
    // old, and nothing holds the old DirectDraw object any more; Free then releases the new.
    IDirectDraw7* old = directDraw();
    // A size of 120 by 90, not 160 by 120, makes Initialise build a new device while the scene
    // stays.
    ASSERT_EQ(d->Initialise(0, 120, 90, VARIANT_FALSE, 0), S_OK);
    // A Release result of 0 means the test's reference was the last, so the device holds the old
    // DirectDraw object no more.
    EXPECT_EQ(old->Release(), 0u);
    EXPECT_EQ(light->Update(), S_OK);
    VARIANT_BOOL on = -1;
    EXPECT_EQ(light->get_Enabled(&on), S_OK);
    // on reads 0: the VARIANT_FALSE set on the old device carried over.
    EXPECT_EQ(on, 0);
    FogModes mode = fm_None;
    EXPECT_EQ(fog->get_Mode(&mode), S_OK);
    // The exponential fog mode set before the second Initialise reads back unchanged.
    EXPECT_EQ(mode, fm_Exp);
    EXPECT_EQ(object->Render(), S_OK);
    EXPECT_EQ(box->Render(), S_OK); // made again on the new device
    IDirectDraw7* now = directDraw();
    // Free must drop the new DirectDraw object as well, which the 0 from the test's Release shows.
    EXPECT_EQ(d->Free(), S_OK);
    EXPECT_EQ(now->Release(), 0u);
    for (IUnknown* u : std::initializer_list<IUnknown*>{box, fog, object, light, shapes, objects, lights, d})
        u->Release();
}

// A texture its collection let go keeps drawing in the sprite and the object that hold it,
// on the device of a second Initialise too.
TEST_F(LetGo, ATextureAHolderHoldsDrawsThereAfterItsCollectionLetItGo)
{
    IDevice3D* d = Ready();
    ASSERT_NE(d, nullptr);
    ITextures* textures = ChildOf<ITextures>(d, &IDevice3D::get_Textures, IID_ITextures);
    ISprites* sprites = ChildOf<ISprites>(d, &IDevice3D::get_Sprites, IID_ISprites);
    IObjects* objects = ChildOf<IObjects>(d, &IDevice3D::get_Objects, IID_IObjects);
    // The bitmap file is written by the test itself, so it exists before get_LoadFile.
    const std::string path = testkit::TempPath("zyk_letgo_badge.bmp");
    // The lambda gives one colour to every pixel of the 16 by 16 image, so any pixel the sprite
    // draws carries it.
    const testkit::Bytes green = testkit::Bmp(16, 16, [](int, int) { return 0x00FF00u; });
    testkit::WriteAll(path, std::string(green.begin(), green.end()));
    Text file(testkit::Widen(path).c_str()), name(L"badge");
    IDispatch *badge = nullptr, *made = nullptr;
    // badge is the client's reference to the loaded texture, handed to both holders and released
    // once at the end.
    ASSERT_EQ(textures->get_LoadFile(file.b, &badge), S_OK);
    ASSERT_EQ(sprites->get_Add(name.b, 1.0f, 0, 1, &made), S_OK);
    ISprite* sprite = testkit::As<ISprite>(made, IID_ISprite);
    ASSERT_EQ(objects->get_Add(name.b, VARIANT_TRUE, &made), S_OK);
    IObject* object = testkit::As<IObject>(made, IID_IObject);
    ASSERT_TRUE(sprite && object);
    EXPECT_EQ(sprite->put_Texture(badge), S_OK);
    EXPECT_EQ(object->put_Texture(badge), S_OK);
    IPosition* at = ChildOf<IPosition>(sprite, &ISprite::get_Position, IID_IPosition);
    // 80, 60 is the centre of the 160 by 120 window, where ScreenShows looks.
    at->put_X(80);
    at->put_Y(60);

    // Clear lets the texture go from its collection while the sprite and the object still hold it;
    // Initialise then moves the scene to a new device.
    EXPECT_EQ(textures->Clear(), S_OK);
    Initialise(d);
    EXPECT_EQ(object->Render(), S_OK) << testkit::Narrow(TakeError().description);
    // One frame clears, renders and updates, each expected to succeed, and the render failure's
    // description is printed.
    auto frame = [&] {
        EXPECT_EQ(d->Clear(0, 0, 0, 1), S_OK);
        EXPECT_EQ(d->Render(), S_OK) << testkit::Narrow(TakeError().description);
        EXPECT_EQ(d->Update(), S_OK);
    };
    // A frame is drawn before the check. frame is also handed to ScreenShows, which looks at 80,
    // 60 for the colour the bitmap was written with.
    frame();
    EXPECT_TRUE(testkit::ScreenShows(window, 80, 60, {0, 255, 0}, frame));
    for (IUnknown* u : std::initializer_list<IUnknown*>{at, object, sprite, badge, objects, sprites, textures, d})
        u->Release();
}

// Every child a client held across Free and the next Initialise is the device's own again
// (a getter gives the same IDispatch of the same object), emptied by Free and working on the
// new device.
TEST_F(LetGo, ChildrenHeldAcrossFreeAndInitialiseAreTheDevicesOwn)
{
    IDevice3D* d = Ready();
    ASSERT_NE(d, nullptr);
    using Getter = HRESULT (STDMETHODCALLTYPE IDevice3D::*)(IDispatch**);
    // The same index picks a getter here and in the loop after Initialise, so held[i] is compared
    // with what getters[i] gives then.
    const Getter getters[] = {&IDevice3D::get_Cameras, &IDevice3D::get_Fog,      &IDevice3D::get_Lights,
                              &IDevice3D::get_Objects, &IDevice3D::get_Textures, &IDevice3D::get_TextureFormats,
                              &IDevice3D::get_Caps,    &IDevice3D::get_Sprites,  &IDevice3D::get_SimpleObjects,
                              &IDevice3D::get_Flares,  &IDevice3D::get_Ambient};
    std::vector<IDispatch*> held;
    // Each child is held as plain IDispatch, so pointer equality below compares the same
    // interface.
    for (Getter get : getters) held.push_back(ChildOf<IDispatch>(d, get, IID_IDispatch));
    ILights* lights = ChildOf<ILights>(d, &IDevice3D::get_Lights, IID_ILights);
    IDispatch* made = nullptr;
    // A light is added so Free has something to empty.
    ASSERT_EQ(AddLight(lights, &made), S_OK);
    made->Release();

    EXPECT_EQ(d->Free(), S_OK);
    Initialise(d);
    for (size_t i = 0; i < held.size(); ++i) {
        IDispatch* now = ChildOf<IDispatch>(d, getters[i], IID_IDispatch);
        // An equal pointer means the getter hands out the same child object as before Free.
        EXPECT_EQ(now, held[i]) << "child " << i;
        if (now) now->Release();
        held[i]->Release();
    }
    long count = -1;
    // A count of 0 means Free emptied the lights and Initialise did not bring the added light
    // back.
    EXPECT_EQ(lights->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    ITextures* textures = ChildOf<ITextures>(d, &IDevice3D::get_Textures, IID_ITextures);
    const std::string path = testkit::TempPath("zyk_letgo_held.bmp");
    // An 8 by 8 bitmap written here gives the new device a texture file to load.
    const testkit::Bytes red = testkit::Bmp(8, 8, [](int, int) { return 0xFF0000u; });
    testkit::WriteAll(path, std::string(red.begin(), red.end()));
    Text file(testkit::Widen(path).c_str());
    // A texture loads through the held collection, which shows it works on the new device.
    EXPECT_EQ(textures->get_LoadFile(file.b, &made), S_OK) << testkit::Narrow(TakeError().description);
    if (made) made->Release();
    for (IUnknown* u : std::initializer_list<IUnknown*>{textures, lights, d}) u->Release();
}
