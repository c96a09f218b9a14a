// CFog: the fog render states read and set on the device, Update, and the fog's part of the world file.
#include "com/ptr.h"
#include "fog.h"
#include "colour.h"
#include "com/create.h"
#include "errormaps.h"
#include "com/failure.h"
#include "com/handed.h"
#include "worldfile.h"
#include "com/trace.h"
#include <bit>
#include <cstring>

namespace {

// Direct3D 7 render states of the fog.
constexpr auto kFogEnable = static_cast<D3DRENDERSTATETYPE>(28);
// The colour state is written only by Update.
constexpr auto kFogColour = static_cast<D3DRENDERSTATETYPE>(34);
constexpr auto kFogTableMode = static_cast<D3DRENDERSTATETYPE>(35);
constexpr auto kFogStart = static_cast<D3DRENDERSTATETYPE>(36);
constexpr auto kFogEnd = static_cast<D3DRENDERSTATETYPE>(37);
constexpr auto kFogDensity = static_cast<D3DRENDERSTATETYPE>(38);
constexpr auto kRangeFogEnable = static_cast<D3DRENDERSTATETYPE>(48);
constexpr auto kFogVertexMode = static_cast<D3DRENDERSTATETYPE>(140);

// Each text serves both the setter and the getter of its value, so a refused put and a refused get
// give the same text.
const char kDensityInLinear[] = "Linear Fog does not support Density.";
const char kStartOutsideLinear[] = "Linear Fog Only Supports Starting Position.";
const char kEndOutsideLinear[] = "Linear Fog Only Supports End Position.";

// Its only use is in trace output; each text ends the trace line that put_Mode begins.
[[maybe_unused]] const char* ModeText(FogModes mode)
{
    switch (mode) {
    case fm_None: return "None.\n";
    case fm_Exp: return "Exp.\n";
    case fm_Exp2: return "Exp2.\n";
    case fm_Linear: return "Linear.\n";
    default: return "Unknown.\n";
    }
}

} // namespace

CFog::CFog()
{
    // put_Device is registered to receive the Direct3D device pointer when the device hands its
    // pointers on.
    TakesOnHandOn(IID_IDirect3DDevice7, &CFog::put_Device);
    // A failed creation is recorded and left: colour_ stays null, and Update then fails with its
    // own text.
    Member([&] { colour_ = zyk::com::Create<IColour>(CLSID_Colour, "Colour Not Registered."); });
}

CFog::~CFog() { colour_.Reset(); }

// Records the missing-device report as the fog's error and returns false without throwing, for
// callers that answer with a code.
bool CFog::CheckDevice() const
{
    if (device_) return true;
    failure(E_POINTER, "Device Not Initialised.").Report(CLSID_Fog, IID_IFog);
    return false;
}

void CFog::RequireDevice() const
{
    // CheckDevice has already recorded its report by the time this failure is thrown with the
    // fog-unavailable string id.
    if (!CheckDevice()) throw failure(E_POINTER, IDS_FOGUNAVAILABLE);
}

void CFog::RequireLinear(bool linear, const char* refused) const
{
    // mode_ is the mode last set through put_Mode, not one read from the device. Example: with
    // mode_ at fm_Exp, RequireLinear(true, …) throws and RequireLinear(false, …) passes.
    if ((mode_ == fm_Linear) != linear) throw failure(E_FAIL, refused);
}

float CFog::GetFloat(D3DRENDERSTATETYPE state, const char* failed) const
{
    DWORD bits = 0;
    HRESULT hr = device_->GetRenderState(state, &bits);
    if (FAILED(hr)) throw failure(hr, failed);
    // The fog float states hold a float's bits in the DWORD, so the bits are reinterpreted, not
    // converted: 0x3F800000 gives 1.0f.
    return std::bit_cast<float>(bits);
}

void CFog::SetFloat(D3DRENDERSTATETYPE state, float value, const char* failed) const
{
    // The same reinterpretation in reverse: 1.0f is sent as 0x3F800000.
    HRESULT hr = device_->SetRenderState(state, std::bit_cast<DWORD>(value));
    if (FAILED(hr)) throw failure(hr, failed);
}

// Without its colour child the getter gives E_POINTER alone.
HRESULT CFog::get_Colour(IDispatch** out)
{
    return Member([&] { return zyk::com::HandOutCode(colour_, out); });
}

HRESULT CFog::put_Device(long device)
{
    return Member([&] { device_.Take(device); });
}

HRESULT CFog::put_Density(float value)
{
    return Member([&] {
        RequireDevice();
        // In linear mode density is refused even when the value would be in range, since the mode
        // is checked before the range.
        if (mode_ == fm_Linear) {
            ZYK_TRACE("Linear Fog Does Not Support Density.\n");
            throw failure(E_FAIL, kDensityInLinear);
        }
        // Written so that a value that is not a number is refused too.
        if (!(value >= 0.0f && value <= 1.0f)) throw failure(E_FAIL, "Density must be between 0.0 and 1.0 inclusive.");
        ZYK_TRACE("Fog Density --> ");
        ZYK_TRACE("<TBC>");
        ZYK_TRACE("\n");
        SetFloat(kFogDensity, value, "Failed to Set Fog Density.");
    });
}

HRESULT CFog::get_Density(float* out)
{
    return Member([&] {
        RequireDevice();
        // The checks run in the order device, mode, out pointer, so a null out in linear mode
        // fails with the density text.
        RequireLinear(false, kDensityInLinear);
        zyk::com::CheckedOut(out, IDS_NULLPOINTER);
        *out = GetFloat(kFogDensity, "Failed to Get Fog Density.");
    });
}

HRESULT CFog::put_StartingPos(float value)
{
    return Member([&] {
        RequireDevice();
        // Start and end are taken only in linear mode, and no range check is applied to them.
        RequireLinear(true, kStartOutsideLinear);
        SetFloat(kFogStart, value, "Failed to Set Fog Starting Position.");
    });
}

HRESULT CFog::get_StartingPos(float* out)
{
    return Member([&] {
        RequireDevice();
        RequireLinear(true, kStartOutsideLinear);
        zyk::com::CheckedOut(out, IDS_NULLPOINTER);
        *out = GetFloat(kFogStart, "Failed to Get Fog Starting Position.");
    });
}

HRESULT CFog::put_EndPosition(float value)
{
    return Member([&] {
        RequireDevice();
        RequireLinear(true, kEndOutsideLinear);
        SetFloat(kFogEnd, value, "Failed to Set Fog End Position.");
    });
}

HRESULT CFog::get_EndPosition(float* out)
{
    return Member([&] {
        RequireDevice();
        RequireLinear(true, kEndOutsideLinear);
        zyk::com::CheckedOut(out, IDS_NULLPOINTER);
        *out = GetFloat(kFogEnd, "Failed to Get Fog End Position.");
    });
}

HRESULT CFog::put_Mode(FogModes mode)
{
    return Member([&] {
        RequireDevice();
        ZYK_TRACE("Fog Type --> ");
        ZYK_TRACE("%s", ModeText(mode));
        // Table and vertex fog mode get the same value; mode_ is recorded only after both calls
        // succeed.
        HRESULT hr = device_->SetRenderState(kFogTableMode, static_cast<DWORD>(mode));
        if (FAILED(hr)) throw failure(hr, "Failed to Set Fog Mode.");
        hr = device_->SetRenderState(kFogVertexMode, static_cast<DWORD>(mode));
        if (FAILED(hr)) throw failure(hr, "Failed to Set Fog Mode.");
        mode_ = mode;
    });
}

HRESULT CFog::get_Mode(FogModes* out)
{
    return Member([&] {
        RequireDevice();
        zyk::com::CheckedOut(out, IDS_NULLPOINTER);
        DWORD mode = 0;
        // Reads the table mode from the device rather than mode_, so it reports what the device
        // holds.
        HRESULT hr = device_->GetRenderState(kFogTableMode, &mode);
        if (FAILED(hr)) throw failure(hr, "Failed to Get Fog Mode.");
        *out = static_cast<FogModes>(mode);
    });
}

HRESULT CFog::put_Enabled(VARIANT_BOOL flag)
{
    return Member([&] {
        RequireDevice();
        ZYK_TRACE("Fog Status --> ");
        ZYK_TRACE("%s", flag ? "Enabled.\n" : "Disabled.\n");
        // Any nonzero flag, VARIANT_TRUE's -1 included, is sent as 1.
        HRESULT hr = device_->SetRenderState(kFogEnable, flag ? 1 : 0);
        if (FAILED(hr)) throw failure(hr, "Failed to Set Fog Enabled Status.");
    });
}

HRESULT CFog::get_Enabled(VARIANT_BOOL* out)
{
    return Member([&] {
        RequireDevice();
        zyk::com::CheckedOut(out, IDS_NULLPOINTER);
        // Any nonzero state is reported as 1, not as VARIANT_TRUE.
        DWORD state = 0;
        HRESULT hr = device_->GetRenderState(kFogEnable, &state);
        if (FAILED(hr)) throw failure(hr, "Failed to Get Fog Enabled Status.");
        ZYK_TRACE("Fog Enabled --> ");
        ZYK_TRACE("%s", state ? "YES\n" : "NO\n");
        *out = state ? 1 : 0;
    });
}

// RangeBased reports a missing device and a refused render state by its code alone.
HRESULT CFog::put_RangeBased(VARIANT_BOOL flag)
{
    return Member([&]() -> HRESULT {
        if (!CheckDevice()) return E_POINTER;
        ZYK_TRACE("Fog Range Based --> ");
        ZYK_TRACE("%s", flag ? "Enabled.\n" : "Disabled.\n");
        // The flag is widened with its sign: VARIANT_TRUE (-1) goes to the device as 0xFFFFFFFF,
        // and 1 as 1.
        HRESULT hr = device_->SetRenderState(kRangeFogEnable, static_cast<DWORD>(static_cast<LONG>(flag)));
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT CFog::get_RangeBased(VARIANT_BOOL* out)
{
    return Member([&]() -> HRESULT {
        if (!CheckDevice()) return E_POINTER;
        if (!out) return E_POINTER;
        // Only the low 16 bits are kept, so 0xFFFFFFFF comes back as -1 and 1 as 1, matching what
        // put_RangeBased wrote.
        DWORD state = 0;
        HRESULT hr = device_->GetRenderState(kRangeFogEnable, &state);
        if (FAILED(hr)) return hr;
        *out = static_cast<VARIANT_BOOL>(state & 0xFFFF);
        return S_OK;
    });
}

HRESULT CFog::Update()
{
    return Member([&] {
        RequireDevice();
        if (!colour_) throw failure(E_POINTER, "Colour Not Initialised.");
        // The colour reaches the device only here: a change to the colour child alters nothing on
        // the device until Update runs.
        device_->SetRenderState(kFogColour, PackColour(colour_.Get()));
    });
}

HRESULT CFog::Save(long f)
{
    return Member([&] {
        world::Block(f, [&](FILE* s) {
            ZYK_TRACE("Saving Fog.\n");
            float density = 0.0f, start = 0.0f, end = 0.0f;
            FogModes mode = fm_None;
            VARIANT_BOOL enabled = 0, rangeBased = 0;
            // A value the fog refuses in its mode is written as 0; reading drops it again.
            get_Density(&density);
            get_StartingPos(&start);
            get_EndPosition(&end);
            get_Mode(&mode);
            get_Enabled(&enabled);
            get_RangeBased(&rangeBased);
            // The lines are written in the order ReadFogLines reads them, and the colour's own
            // block follows them.
            world::WriteLine(s, "// Fog\n");
            world::WriteFloat(s, density);
            world::WriteFloat(s, start);
            world::WriteFloat(s, end);
            world::WriteUnsigned(s, static_cast<DWORD>(mode));
            world::WriteBoolean(s, enabled);
            world::WriteBoolean(s, rangeBased);
            world::SaveColour(s, f, colour_.Get());
        });
    });
}

namespace {

// The lines of a fog block before its colour block.
struct FogLines {
    float density, start, end;
    long mode;
    short enabled, rangeBased;
};

// Reads in Save's order; a change here must be matched in Save, SkimFog and Load.
FogLines ReadFogLines(FILE* s)
{
    FogLines l;
    world::ReadHeader(s, "// Fog");
    l.density = world::ReadFloat(s);
    l.start = world::ReadFloat(s);
    l.end = world::ReadFloat(s);
    l.mode = world::ReadInteger(s);
    l.enabled = world::ReadBoolean(s);
    l.rangeBased = world::ReadBoolean(s);
    return l;
}

} // namespace

void world::SkimFog(FILE* s)
{
    // Reads the same lines Load reads but applies none of them, so the world's first reading can
    // check a fog block without touching the device.
    ReadFogLines(s);
    SkimColour(s);
}

HRESULT CFog::Load(long f)
{
    return Member([&] {
        world::Block(f, [&](FILE* s) {
            ZYK_TRACE("Loading Fog.\n");
            const FogLines l = ReadFogLines(s);
            // The mode goes first so that mode_ is set before the density and positions, which
            // check it: in a linear file the density line is refused and dropped, and in the other
            // modes start and end are. Results are not checked, so an out-of-range density is
            // dropped as well while the rest still loads.
            put_Mode(static_cast<FogModes>(l.mode));
            put_Density(l.density);
            put_StartingPos(l.start);
            put_EndPosition(l.end);
            put_Enabled(l.enabled);
            put_RangeBased(l.rangeBased);
            world::LoadColour(s, f, colour_.Get());
            // The colour block has been read by now, and Update sends the loaded colour to the
            // device.
            Update();
        });
    });
}
