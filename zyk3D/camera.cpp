// CCamera: its Position and LookAt, Rotate, the matrices Update sends, and the matrix helpers it builds them with.
#include "com/ptr.h"
#include "camera.h"
#include "com/create.h"
#include "com/failure.h"
#include "com/handed.h"
#include "worldfile.h"
#include "com/trace.h"
#include <cmath>

namespace camera {

namespace {

// Below this, a vector length counts as zero, and no direction is made from it.
constexpr float kSmall = 1e-6f;

using zyk::math::Identity;

// A turn by a within the plane of axes i and j (0 for X, 1 for Y, 2 for Z), from i towards j.
D3DMATRIX Rotation(float a, int i, int j)
{
    // D3DMATRIX's sixteen floats run row by row from _11, so e[r * 4 + c] is row r, column c.
    D3DMATRIX m = Identity();
    float* e = &m._11;
    const float c = std::cos(a), s = std::sin(a);
    // For RotationZ, i = 0 and j = 1, giving _11 = cos a, _12 = sin a, _21 = -sin a and _22 = cos
    // a; every other element stays as in the identity.
    e[i * 4 + i] = c;
    e[i * 4 + j] = s;
    e[j * 4 + i] = -s;
    e[j * 4 + j] = c;
    return m;
}

} // namespace

// The axis pairs (1,2), (2,0) and (0,1) turn Y towards Z, Z towards X and X towards Y.
D3DMATRIX RotationX(float a) { return Rotation(a, 1, 2); }
D3DMATRIX RotationY(float a) { return Rotation(a, 2, 0); }
D3DMATRIX RotationZ(float a) { return Rotation(a, 0, 1); }

D3DMATRIX Projection(float fov, float aspect, float nearPlane, float farPlane)
{
    D3DMATRIX m{};
    double half = fov / 2.0;
    // The cotangent of half the field of view sets the scale of X and Y.
    float cot = static_cast<float>(std::cos(half) / std::sin(half));
    // With kNear 1 and kFar 1000, q is about 1.001 and _43 about -1.001, so after the divide by w
    // the depth runs from 0 at the near plane to 1 at the far plane.
    float q = farPlane / (farPlane - nearPlane);
    m._11 = aspect * cot;
    m._22 = cot;
    m._33 = q;
    // _34 = 1 copies view-space z into w for the perspective divide.
    m._34 = 1.0f;
    m._43 = -q * nearPlane;
    return m;
}

bool LookAtView(const Vector& eye, const Vector& at, const Vector& up, D3DMATRIX& out)
{
    // v is the unit direction from eye to target; a gap shorter than kSmall means the eye sits on
    // the target, and nothing is written.
    Vector v = at - eye;
    float length = Length(v);
    if (length < kSmall) return false;
    v = v * (1.0f / length);

    // Removes from up its part along v; if up is nearly parallel to v, the world Y axis and then
    // the Z axis are tried in its place, and if all three fail, out is left unchanged.
    Vector u = up - v * Dot(up, v);
    length = Length(u);
    if (length < kSmall) {
        u = Vector{0.0f, 1.0f, 0.0f} - v * v.y;
        length = Length(u);
        if (length < kSmall) {
            u = Vector{0.0f, 0.0f, 1.0f} - v * v.z;
            length = Length(u);
            if (length < kSmall) return false;
        }
    }
    u = u * (1.0f / length);
    Vector r = Cross(u, v);

    // The upper 3x3 holds r, u and v as columns, so a point's dot products with them give its
    // view-space coordinates.
    D3DMATRIX m = Identity();
    m._11 = r.x;
    m._12 = u.x;
    m._13 = v.x;
    m._21 = r.y;
    m._22 = u.y;
    m._23 = v.y;
    m._31 = r.z;
    m._32 = u.z;
    m._33 = v.z;
    // The last row moves the eye to the origin by subtracting its coordinates along each axis.
    m._41 = -Dot(eye, r);
    m._42 = -Dot(eye, u);
    m._43 = -Dot(eye, v);
    out = m;
    return true;
}

} // namespace camera

namespace {

// The projection every camera uses; it does not follow the window's shape.
constexpr float kFieldOfView = 1.570795f;
constexpr float kAspect = 1.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 1000.0f;

// Reads the three coordinates in X, Y, Z order into a vector that starts at zero.
camera::Vector Read(IPosition* p)
{
    camera::Vector v{0.0f, 0.0f, 0.0f};
    p->get_X(&v.x);
    p->get_Y(&v.y);
    p->get_Z(&v.z);
    return v;
}

void Write(IPosition* p, float x, float y, float z)
{
    p->put_X(x);
    p->put_Y(y);
    p->put_Z(z);
}

} // namespace

CCamera::CCamera()
{
    TakesOnHandOn(IID_IDirect3DDevice7, &CCamera::put_Device);
    // World and view start as identity until Rotate or Update replace them.
    world_ = zyk::math::Identity();
    view_ = zyk::math::Identity();
    Member([&] {
        ZYK_TRACE("Initialising Positional Details.\n");
        position_ = zyk::com::Create<IPosition>(CLSID_Position, "Position Not Registered.");
        // The camera starts at Z = 10, while LookAt keeps the new Position's own values; the
        // projection is built once here and never changes.
        position_->put_Z(10.0f);
        ZYK_TRACE("Initialising Lookat Details.\n");
        lookAt_ = zyk::com::Create<IPosition>(CLSID_Position, "Position Not Registered.");
        projection_ = camera::Projection(kFieldOfView, kAspect, kNear, kFar);
    });
}

// A null out pointer is refused with the child's own text.
HRESULT CCamera::Child(const zyk::com::Ptr<IPosition>& child, const char* missing, IDispatch** out)
{
    return Member([&] {
        zyk::com::CheckedOut(out, missing);
        zyk::com::HandOut(child, out, missing);
    });
}

HRESULT CCamera::get_LookAt(IDispatch** out) { return Child(lookAt_, "LookAt Not Initialised.", out); }

HRESULT CCamera::get_Position(IDispatch** out) { return Child(position_, "Position Not Initialised.", out); }

HRESULT CCamera::put_Device(long device)
{
    return Member([&] { device_.Take(device); });
}

void CCamera::RequireDevice() const
{
    // Rotate and Update both begin with this check, so without a device neither changes the angles
    // or sends a transform.
    if (!device_) {
        ZYK_TRACE("Update Failed. Device Not Set.\n");
        throw failure(E_POINTER, "Device Not Initialised.");
    }
}

HRESULT CCamera::Rotate(float x, float y, float z)
{
    return Member([&] {
        RequireDevice();
        ZYK_TRACE("Rotation Req: X=%f Y=%f Z=%f\n", x, y, z);
        // Angles accumulate across calls, and the world matrix is rebuilt from the totals as X
        // times Y times Z each time: two calls of Rotate(0.1, 0, 0) leave angleX_ at 0.2.
        angleX_ += x;
        D3DMATRIX world = camera::RotationX(angleX_);
        angleY_ += y;
        world = zyk::math::Multiply(world, camera::RotationY(angleY_));
        angleZ_ += z;
        world = zyk::math::Multiply(world, camera::RotationZ(angleZ_));
        // world_ and the angles are stored before SetTransform, so they keep their new values when
        // it fails, and the next Update sends them again.
        world_ = world;
        ZYK_TRACE("New Rotation: X=%f Y=%f Z=%f\n", angleX_, angleY_, angleZ_);
        HRESULT hr = device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &world_);
        if (FAILED(hr)) {
            ZYK_TRACE("SetTransform (World) Failed. (Error Code=%lx).\n", static_cast<unsigned long>(hr));
            throw failure(hr, "SetTransform Function Failed.");
        }
    });
}

HRESULT CCamera::Update()
{
    return Member([&] {
        RequireDevice();
        // Both children must exist before any transform is sent.
        if (!position_) throw failure(E_POINTER, "Position Not Initialised.");
        if (!lookAt_) throw failure(E_POINTER, "LookAt Not Initialised.");
        camera::Vector eye = Read(position_.Get());
        camera::Vector at = Read(lookAt_.Get());

        // World, view and projection are sent in that order; the first failure stops the rest.
        HRESULT hr = device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &world_);
        if (FAILED(hr)) {
            ZYK_TRACE("SetTransform (World) Failed. (Error Code=%lx).\n", static_cast<unsigned long>(hr));
            throw failure(hr, "World Transformation Failed.");
        }

        // Eye on the target (or no usable up direction): the previous view stays.
        camera::LookAtView(eye, at, camera::Vector{0.0f, 1.0f, 0.0f}, view_);
        hr = device_->SetTransform(D3DTRANSFORMSTATE_VIEW, &view_);
        if (FAILED(hr)) {
            ZYK_TRACE("SetTransform (View) Failed. (Error Code=%lx).\n", static_cast<unsigned long>(hr));
            throw failure(hr, "View Transformation Failed.");
        }

        // projection_ is the matrix built in the constructor.
        hr = device_->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection_);
        if (FAILED(hr)) {
            ZYK_TRACE("SetTransform (Projection) Failed. (Error Code=%lx).\n", static_cast<unsigned long>(hr));
            throw failure(hr, "Projection Transformation Failed.");
        }
    });
}

HRESULT CCamera::Save(long f)
{
    return Member([&] {
        // The block's line order (header, name, three angles, then Position and LookAt as x, y, z)
        // must match ReadCameraBlock.
        world::Block(f, [&](FILE* s) {
            ZYK_TRACE("Saving Camera.\n");
            world::WriteLine(s, "// Camera\n");
            world::WriteName(s, name_.Text());
            world::WriteFloat(s, angleX_);
            world::WriteFloat(s, angleY_);
            world::WriteFloat(s, angleZ_);
            // A missing child still fills its three lines, so that the block keeps its length.
            for (IPosition* p : {position_.Get(), lookAt_.Get()}) {
                camera::Vector v = p ? Read(p) : camera::Vector{0.0f, 0.0f, 0.0f};
                world::WriteFloat(s, v.x);
                world::WriteFloat(s, v.y);
                world::WriteFloat(s, v.z);
            }
        });
    });
}

namespace {

// The lines of a camera block.
struct CameraBlock {
    zyk::com::Bstr name;
    float angleX, angleY, angleZ;
    camera::Vector position, lookAt;
};

camera::Vector ReadVector(FILE* s)
{
    camera::Vector v;
    v.x = world::ReadFloat(s);
    v.y = world::ReadFloat(s);
    v.z = world::ReadFloat(s);
    return v;
}

// Reads the block in the same order Save writes it, before the caller applies any of it.
CameraBlock ReadCameraBlock(FILE* s)
{
    CameraBlock b;
    world::ReadHeader(s, "// Camera");
    b.name = zyk::com::Bstr::Adopt(world::ReadName(s));
    b.angleX = world::ReadFloat(s);
    b.angleY = world::ReadFloat(s);
    b.angleZ = world::ReadFloat(s);
    b.position = ReadVector(s);
    b.lookAt = ReadVector(s);
    return b;
}

} // namespace

// Reads a camera block and drops it, moving the file past it.
void world::SkimCamera(FILE* s) { ReadCameraBlock(s); }

HRESULT CCamera::Load(long f)
{
    return Member([&] {
        world::Block(f, [&](FILE* s) {
            ZYK_TRACE("Loading Camera.\n");
            CameraBlock b = ReadCameraBlock(s);
            name_ = std::move(b.name);
            angleX_ = b.angleX;
            angleY_ = b.angleY;
            angleZ_ = b.angleZ;
            // A missing child still has its three values read, so the file position stays right,
            // but they are dropped.
            if (position_) Write(position_.Get(), b.position.x, b.position.y, b.position.z);
            if (lookAt_) Write(lookAt_.Get(), b.lookAt.x, b.lookAt.y, b.lookAt.z);
            // Update sends the transforms built with the loaded Position and LookAt.
            Update();
        });
    });
}
