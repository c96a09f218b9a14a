// CSimpleObjects: the Add members of each shape, and Render of every shape.
#include "simpleobjects.h"
#include "com/create.h"
#include "errormaps.h"
#include "com/failure.h"
#include "com/handed.h"
#include "com/trace.h"
#include <d3dx.h>

using zyk::com::Ptr;

// put_Device and put_Direct3D are registered against the device and Direct3D interfaces. started_
// records whether this object's own D3DXInitialize succeeded, so that the destructor ends only a
// start that took.
CSimpleObjects::CSimpleObjects()
{
    TakesOnHandOn(IID_IDirect3DDevice7, &CSimpleObjects::put_Device, IID_IDirect3D7, &CSimpleObjects::put_Direct3D);
    started_ = SUCCEEDED(D3DXInitialize());
}

CSimpleObjects::~CSimpleObjects()
{
    // The shapes are cleared before D3DX is uninitialised, so they are let go while this object's
    // start of D3DX still holds.
    items_.Clear();
    if (started_) D3DXUninitialize();
}

// The shared body of every Add member: it creates a shape, stores it under the name, passes on the
// device and Direct3D handles, lets sizes put the shape's own dimensions, and puts the type after
// those dimensions.
template <class Sizes>
HRESULT CSimpleObjects::Add(BSTR name, SimpleObjectTypes type, IDispatch** out, Sizes&& sizes)
{
    return Member([&]() -> HRESULT {
        // out is checked and cleared first, so a failure in any later step leaves the caller with
        // null.
        zyk::com::CheckedOut(out, IDS_NULLPOINTER);
        *out = nullptr;
        // A missing registration fails with the given text, before anything is stored.
        Ptr<ISimpleObject> shape = zyk::com::Create<ISimpleObject>(CLSID_SimpleObject, "SimpleObject Not Registered.");
        items_.Put(name, shape.Get());
        shape->put_Device(device_.Handle());
        shape->put_Direct3D(direct3d_.Handle());
        sizes(shape.Get());
        shape->put_Type(type);
        return zyk::com::HandOutCode(shape, out);
    });
}

HRESULT CSimpleObjects::get_AddBox(BSTR name, float width, float height, float depth, IDispatch** out)
{
    return Add(name, sot_Box, out, [&](ISimpleObject* s) {
        s->put_width(width);
        s->put_Height(height);
        s->put_Depth(depth);
    });
}

HRESULT CSimpleObjects::get_AddPolygon(BSTR name, float width, long sides, IDispatch** out)
{
    return Add(name, sot_Polygon, out, [&](ISimpleObject* s) {
        s->put_width(width);
        s->put_Sides(sides);
    });
}

HRESULT CSimpleObjects::get_AddCylinder(BSTR name, float height, float baseRadius, float topRadius, IDispatch** out)
{
    // The cylinder's base radius goes into InnerRadius and its top radius into OuterRadius.
    return Add(name, sot_Cylinder, out, [&](ISimpleObject* s) {
        s->put_Height(height);
        s->put_InnerRadius(baseRadius);
        s->put_OuterRadius(topRadius);
    });
}

HRESULT CSimpleObjects::get_AddSphere(BSTR name, float width, IDispatch** out)
{
    return Add(name, sot_Sphere, out, [&](ISimpleObject* s) { s->put_width(width); });
}

HRESULT CSimpleObjects::get_AddTeapot(BSTR name, IDispatch** out)
{
    // A teapot takes no sizes, so its sizes callback does nothing.
    return Add(name, sot_Teapot, out, [](ISimpleObject*) {});
}

HRESULT CSimpleObjects::get_AddTorus(BSTR name, long sides, float innerRadius, float outerRadius, IDispatch** out)
{
    return Add(name, sot_Torus, out, [&](ISimpleObject* s) {
        s->put_Sides(sides);
        s->put_InnerRadius(innerRadius);
        s->put_OuterRadius(outerRadius);
    });
}

HRESULT CSimpleObjects::Render()
{
    return Member([&] {
        // Without a device nothing is drawn. With one, each shape is drawn in turn, and a shape
        // that fails to draw does not stop the rest.
        if (!device_) throw failure(E_POINTER, "Device Not Initialised.");
        items_.ForEach([](const std::wstring&, ISimpleObject* o) { o->Render(); });
    });
}
