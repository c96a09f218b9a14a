// CLight: its children and values, the light record Update sends, Enabled, and its part of the world file.
#include "com/ptr.h"
#include "light.h"
#include "colour.h"
#include "com/create.h"
#include "errormaps.h"
#include "com/failure.h"
#include "com/handed.h"
#include "worldfile.h"
#include "com/trace.h"
#include <bit>
#include <cstring>

namespace light {

// The float with this fixed bit pattern is the light's starting range, the ceiling put_Range
// clamps to, and the range Update always sends for a directional light.
float MaximumRange() { return std::bit_cast<float>(0x5F7FFFFFu); }

} // namespace light

namespace {

// A refused SetLight.
const CodeText kSetLight[] = {
    {E_OUTOFMEMORY, IDS_OUTOFMEMORY},
    {E_INVALIDARG, IDS_INVALIDPARAMETER},
};

// A refused LightEnable or GetLightEnable.
const CodeText kLightEnable[] = {
    {D3DERR_LIGHT_SET_FAILED, 138},
    {D3DERR_LIGHTNOTINTHISVIEWPORT, 139},
};

// Copies the three coordinates of a Position child into a D3D vector; Update and Save check p for
// null before calling it.
void ReadPosition(IPosition* p, D3DVECTOR& out)
{
    p->get_X(&out.x);
    p->get_Y(&out.y);
    p->get_Z(&out.z);
}

} // namespace

// The range starts at the maximum, so a light whose range is never set reaches as far as put_Range
// would allow.
CLight::CLight() : range_(light::MaximumRange())
{
    TakesOnHandOn(IID_IDirect3D7, &CLight::put_Direct3D, IID_IDirect3DDevice7, &CLight::put_Device);
    ZYK_TRACE("Initialising Light.\n");
    // The children are made in the order colour, specular, diffuse, ambient, then position and
    // direction.
    Member([&] {
        for (zyk::com::Ptr<IColour>* colour : {&colour_, &specular_, &diffuse_, &ambient_})
            *colour = zyk::com::Create<IColour>(CLSID_Colour, "Colour Not Registered.");
        position_ = zyk::com::Create<IPosition>(CLSID_Position, "Position Not Registered.");
        direction_ = zyk::com::Create<IPosition>(CLSID_Position, "Position Not Registered.");
    });
}

// Destruction does what Free does: it lets go of the six children and of the device and Direct3D
// handles.
CLight::~CLight() { FreeResources(); }

// Leaves all six child pointers null; after that, Update places the light at the origin and Save
// writes zeros for position and direction.
void CLight::ReleaseChildren()
{
    colour_.Reset();
    position_.Reset();
    diffuse_.Reset();
    ambient_.Reset();
    specular_.Reset();
    direction_.Reset();
}

// Update, get_Enabled and put_Enabled call this first, so each fails with E_POINTER before
// touching device_ when no device was handed down or after Free.
void CLight::RequireDevice() const
{
    if (!device_) throw failure(E_POINTER, "Device Not Initialised.");
}

// The child getters report nothing but the code: E_POINTER for a null out pointer or a
// missing child.
HRESULT CLight::Child(IUnknown* child, IDispatch** out)
{
    return Member([&] { return zyk::com::HandOutCode(child, out); });
}

// The bounds are written so that NaN fails them: a NaN inner cone takes the outer cone's
// angle and a NaN range the greatest range.
HRESULT CLight::put_InnerCone(float value)
{
    return Member([&] {
        // With outerCone_ at 0.5, a value of 0.7 is stored as 0.5 and a value of 0.3 stays 0.3, so
        // the inner cone never exceeds the outer cone set before it.
        if (!(value <= outerCone_)) {
            ZYK_TRACE("Setting Lights' InnerCone to Maximum.\n");
            value = outerCone_;
        }
        innerCone_ = value;
    });
}

HRESULT CLight::put_OuterCone(float value)
{
    return Member([&] {
        outerCone_ = value;
        // Shrinking the outer cone pulls the inner cone down with it: an inner cone of 0.6 and a
        // new outer cone of 0.4 leave both at 0.4. Growing the outer cone leaves the inner one as
        // it is, and so does a NaN outer cone, because the comparison is false.
        if (innerCone_ > value) {
            ZYK_TRACE("Setting Lights' InnerCone to Maximum.\n");
            innerCone_ = value;
        }
    });
}

HRESULT CLight::put_Range(float value)
{
    return Member([&] {
        const float maximum = light::MaximumRange();
        // Any value up to the maximum, negative ones included, is stored as given.
        if (!(value <= maximum)) {
            ZYK_TRACE("Setting Light to Maximum Range.\n");
            value = maximum;
        }
        range_ = value;
    });
}

HRESULT CLight::put_Name(BSTR name)
{
    return Member([&] {
        // The trace shows whatever name_ holds even if Assign failed, and Assign's HRESULT is
        // passed back as the method's answer.
        HRESULT hr = name_.Assign(name);
        ZYK_TRACE("Configuring Light Name --> '%ls'\n", name_.Text());
        return hr;
    });
}

// Called only when SetLight fails, to log the record the device refused.
void CLight::TraceRecord() const
{
    ZYK_TRACE("Light Properties:\n");
    ZYK_TRACE("Position (X): %f\n", record_.dvPosition.x);
    ZYK_TRACE("Position (Y): %f\n", record_.dvPosition.y);
    ZYK_TRACE("Position (Z): %f\n", record_.dvPosition.z);
    ZYK_TRACE("Direction (X): %f\n", record_.dvDirection.x);
    ZYK_TRACE("Direction (Y): %f\n", record_.dvDirection.y);
    ZYK_TRACE("Direction (Z): %f\n", record_.dvDirection.z);
    ZYK_TRACE("InnerCone (Theta): %f\n", record_.dvTheta);
    ZYK_TRACE("OuterCone (Phi): %f\n", record_.dvPhi);
    ZYK_TRACE("Fall-Off: %f\n", record_.dvFalloff);
    ZYK_TRACE("Type: %x\n", static_cast<unsigned>(record_.dltType));
    ZYK_TRACE("Range: %f\n", record_.dvRange);
}

HRESULT CLight::Update()
{
    return Member([&] {
        RequireDevice();
        // Without its Position child (after Free) the light stands at the origin.
        D3DVECTOR where{};
        if (position_) ReadPosition(position_.Get(), where);

        // The record is rebuilt on each call: zeroed, then given white diffuse and specular
        // colours, constant attenuation 1 and the maximum range as defaults, which the lines below
        // overwrite.
        memset(&record_, 0, sizeof record_);
        record_.dltType = static_cast<D3DLIGHTTYPE>(type_);
        record_.dcvDiffuse.r = record_.dcvDiffuse.g = record_.dcvDiffuse.b = 1.0f;
        record_.dcvSpecular = record_.dcvDiffuse;
        record_.dvPosition = where;
        // The direction starts equal to the position; only a spot or directional light that still
        // has its Direction child replaces it.
        record_.dvDirection = where;
        record_.dvAttenuation0 = 1.0f;
        record_.dvRange = light::MaximumRange();

        ReadColour(diffuse_.Get(), record_.dcvDiffuse);
        ReadColour(specular_.Get(), record_.dcvSpecular);
        ReadColour(ambient_.Get(), record_.dcvAmbient);

        // These replace the default attenuation of 1 set above, so the stored constant attenuation
        // is the one sent.
        record_.dvAttenuation0 = constAttenuation_;
        record_.dvAttenuation1 = linearAttenuation_;
        record_.dvAttenuation2 = quadraticAttenuation_;
        if ((type_ == lt_Spot || type_ == lt_Directional) && direction_)
            ReadPosition(direction_.Get(), record_.dvDirection);
        record_.dvTheta = innerCone_;
        record_.dvPhi = outerCone_;
        record_.dvFalloff = fallOff_;
        // A directional light keeps the maximum range set above; point and spot lights send
        // range_.
        if (type_ != lt_Directional) record_.dvRange = range_;

        // id_ is the light's index on the device, the same index that LightEnable and
        // GetLightEnable use.
        HRESULT hr = device_->SetLight(static_cast<DWORD>(id_), &record_);
        if (FAILED(hr)) {
            TraceRecord();
            ZYK_TRACE("SetLight Failed. (Error Code=%lx).\n", static_cast<unsigned long>(hr));
            // kSetLight gives texts for E_OUTOFMEMORY and E_INVALIDARG; any other code gets
            // IDS_UNKNOWNERROR.
            throw failure(hr, zyk::com::TextOf(kSetLight, hr, IDS_UNKNOWNERROR));
        }
    });
}

HRESULT CLight::get_Enabled(VARIANT_BOOL* out)
{
    return Member([&] {
        RequireDevice();
        // The device check comes before the out-pointer check, so a missing device reports "Device
        // Not Initialised." even when out is null.
        zyk::com::CheckedOut(out, IDS_NULLPOINTER);
        BOOL on = FALSE;
        HRESULT hr = device_->GetLightEnable(static_cast<DWORD>(id_), &on);
        if (FAILED(hr)) {
            ZYK_TRACE("GetLightEnable Failed. (Error Code=%lx).\n", static_cast<unsigned long>(hr));
            *out = 0;
            throw failure(hr, zyk::com::TextOf(kLightEnable, hr, IDS_UNKNOWNERROR));
        }
        *out = on ? 1 : 0;
    });
}

HRESULT CLight::put_Enabled(VARIANT_BOOL flag)
{
    return Member([&] {
        RequireDevice();
        ZYK_TRACE("Light --> ");
        ZYK_TRACE("%s", flag ? "Enabled.\n" : "Disabled.\n");
        // Any non-zero flag enables the light at index id_.
        HRESULT hr = device_->LightEnable(static_cast<DWORD>(id_), flag ? TRUE : FALSE);
        if (FAILED(hr)) {
            ZYK_TRACE("LightEnable Failed. (Error Code=%lx).\n", static_cast<unsigned long>(hr));
            throw failure(hr, zyk::com::TextOf(kLightEnable, hr, IDS_UNKNOWNERROR));
        }
    });
}

HRESULT CLight::Free()
{
    return Member([&] { FreeResources(); });
}

// Shared by Free and the destructor. Afterwards, Update and the Enabled pair fail with E_POINTER
// until a device is handed down again.
void CLight::FreeResources()
{
    ZYK_TRACE("Releasing all Light Resources.\n");
    ReleaseChildren();
    device_.Reset();
    direct3d_.Reset();
}

HRESULT CLight::Save(long f)
{
    return Member([&] {
        world::Block(f, [&](FILE* s) {
            ZYK_TRACE("Saving Light.\n");
            // The block's order is the header, name, type, id, position XYZ, direction XYZ, the
            // three attenuations, inner and outer cone, fall-off, range, then the ambient, colour,
            // diffuse and specular colour blocks; ReadLightLines reads the lines in the same
            // order.
            world::WriteLine(s, "// Light\n");
            world::WriteName(s, name_.Text());
            world::WriteUnsigned(s, static_cast<DWORD>(type_));
            world::WriteUnsigned(s, static_cast<DWORD>(id_));
            // A missing child writes what a fresh one holds, so that the block keeps its length.
            for (IPosition* p : {position_.Get(), direction_.Get()}) {
                D3DVECTOR v{};
                if (p) ReadPosition(p, v);
                world::WriteFloat(s, v.x);
                world::WriteFloat(s, v.y);
                world::WriteFloat(s, v.z);
            }
            for (float v : {constAttenuation_, linearAttenuation_, quadraticAttenuation_, innerCone_, outerCone_,
                            fallOff_, range_})
                world::WriteFloat(s, v);
            for (IColour* c : {ambient_.Get(), colour_.Get(), diffuse_.Get(), specular_.Get()})
                world::SaveColour(s, f, c);
        });
    });
}

namespace {

// The lines of a light block before its four colour blocks.
struct LightLines {
    zyk::com::Bstr name;
    long type, id;
    D3DVECTOR position, direction;
    float constAttenuation, linearAttenuation, quadraticAttenuation, innerCone, outerCone, fallOff, range;
};

LightLines ReadLightLines(FILE* s)
{
    LightLines l;
    // SkimLight and Load both read through this, so the layout of the fixed lines is read in one
    // place only.
    world::ReadHeader(s, "// Light");
    l.name = zyk::com::Bstr::Adopt(world::ReadName(s));
    l.type = world::ReadInteger(s);
    l.id = world::ReadInteger(s);
    for (D3DVECTOR* v : {&l.position, &l.direction}) {
        v->x = world::ReadFloat(s);
        v->y = world::ReadFloat(s);
        v->z = world::ReadFloat(s);
    }
    for (float* v : {&l.constAttenuation, &l.linearAttenuation, &l.quadraticAttenuation, &l.innerCone, &l.outerCone,
                     &l.fallOff, &l.range})
        *v = world::ReadFloat(s);
    return l;
}

} // namespace

void world::SkimLight(FILE* s)
{
    // Reads and discards one light block, its fixed lines and then its four colour blocks, to move
    // the stream past it.
    ReadLightLines(s);
    for (int i = 0; i < 4; ++i) SkimColour(s);
}

HRESULT CLight::Load(long f)
{
    return Member([&] {
        world::Block(f, [&](FILE* s) {
            ZYK_TRACE("Loading Light.\n");
            LightLines l = ReadLightLines(s);
            name_ = std::move(l.name);
            // Type and id are taken as read, with no check against the device.
            type_ = static_cast<LightTypes>(l.type);
            id_ = l.id;
            auto place = [](IPosition* p, const D3DVECTOR& v) {
                if (!p) return;
                p->put_X(v.x);
                p->put_Y(v.y);
                p->put_Z(v.z);
            };
            // A missing child skips only the setting; its coordinates were already read, so the
            // stream stays in step.
            place(position_.Get(), l.position);
            place(direction_.Get(), l.direction);
            constAttenuation_ = l.constAttenuation;
            linearAttenuation_ = l.linearAttenuation;
            quadraticAttenuation_ = l.quadraticAttenuation;
            // The cones and range are stored directly, not through put_InnerCone, put_OuterCone
            // and put_Range, so the clamping there does not apply to loaded values.
            innerCone_ = l.innerCone;
            outerCone_ = l.outerCone;
            fallOff_ = l.fallOff;
            range_ = l.range;
            for (IColour* c : {ambient_.Get(), colour_.Get(), diffuse_.Get(), specular_.Get()})
                world::LoadColour(s, f, c);
            // Sends the loaded values to the device. Its result is not looked at here, so a light
            // without a device still keeps the values it read.
            Update();
        });
    });
}
