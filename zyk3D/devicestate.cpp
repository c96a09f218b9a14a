// DeviceState and its scope: the states held for a run of draws, sent when a draw needs them.
#include "devicestate.h"
#include "math/math3d.h"
#include <cstring>

namespace {

// The innermost open scope's states on this thread (objects are apartment-threaded).
thread_local DeviceState* openState = nullptr;

// Compares raw bytes, so two matrices or materials count as the same only when every float has the
// same bits: 0.0 and -0.0 differ.
template <class T>
bool Same(const T& a, const T& b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Looks up the slot for a render state (stage false) or a stage-0 texture-stage state (stage
// true); the flag keeps a render state and a stage state of the same number apart. With add false,
// a state that has no slot gives null.
DeviceState::Slot* DeviceState::Find(DWORD type, bool stage, bool add)
{
    for (int i = 0; i < count_; ++i)
        if (slots_[i].type == type && slots_[i].stage == stage) return &slots_[i];
    if (!add) return nullptr;
    if (count_ == kSlots) {
        // Full: what is held goes to the device and the slots start again.
        Send();
        // Dropping the slots drops their known values too, so a later read asks the device again.
        count_ = 0;
    }
    // A new slot starts with its values zeroed and its flags cleared, so nothing is sent for it
    // until it is held.
    Slot* slot = &slots_[count_++];
    *slot = {type, stage, 0, 0, false, false};
    return slot;
}

DWORD DeviceState::RenderState(D3DRENDERSTATETYPE state, DWORD fallback)
{
    Slot* slot = Find(state, false, true);
    // A held change not yet sent wins over what the device has.
    if (slot->holding) return slot->held;
    if (!slot->known) {
        DWORD value = fallback;
        // On failure the fallback is returned and nothing is cached, so the next call asks the
        // device again.
        if (FAILED(device_->GetRenderState(state, &value))) return fallback;
        slot->sent = value;
        slot->known = true;
    }
    return slot->sent;
}

void DeviceState::Hold(DWORD type, bool stage, DWORD value)
{
    Slot* slot = Find(type, stage, true);
    slot->held = value;
    // A value is marked for sending only when it differs from the one known to be on the device,
    // and setting back the sent value cancels a pending change. Example: with 1 sent, Hold 0 marks
    // the slot, Hold 1 unmarks it and Send skips it. A slot whose value is not known is always
    // sent.
    slot->holding = !(slot->known && slot->sent == value);
}

void DeviceState::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) { Hold(state, false, value); }

void DeviceState::SetStageState(D3DTEXTURESTAGESTATETYPE state, DWORD value) { Hold(state, true, value); }

const D3DMATRIX& DeviceState::World()
{
    if (worldHeld_) return world_;
    if (!worldKnown_) {
        // On failure the identity is returned and worldKnown_ stays false, so the next call asks
        // the device again.
        if (FAILED(device_->GetTransform(D3DTRANSFORMSTATE_WORLD, &worldSent_))) {
            world_ = zyk::math::Identity();
            return world_;
        }
        worldKnown_ = true;
    }
    return worldSent_;
}

void DeviceState::SetWorld(const D3DMATRIX& world)
{
    world_ = world;
    // Same rule as Hold: a matrix equal to the known one cancels a pending change.
    worldHeld_ = !(worldKnown_ && Same(worldSent_, world));
}

const D3DMATERIAL7& DeviceState::Material()
{
    if (materialHeld_) return material_;
    if (!materialKnown_) {
        memset(&materialSent_, 0, sizeof materialSent_);
        // A failed read gives a zeroed material and leaves materialKnown_ false, so the next call
        // tries again.
        if (FAILED(device_->GetMaterial(&materialSent_)))
            memset(&materialSent_, 0, sizeof materialSent_);
        else
            materialKnown_ = true;
    }
    return materialSent_;
}

void DeviceState::SetMaterial(const D3DMATERIAL7& material)
{
    material_ = material;
    materialHeld_ = !(materialKnown_ && Same(materialSent_, material));
}

IDirectDrawSurface7* DeviceState::Texture()
{
    // Only stage 0 is tracked; a successful read of no texture caches null as known.
    if (!textureKnown_) {
        IDirectDrawSurface7* texture = nullptr;
        if (FAILED(device_->GetTexture(0, &texture))) return nullptr;
        texture_ = zyk::com::Ptr<IDirectDrawSurface7>::Adopt(texture); // the reference GetTexture added
        textureKnown_ = true;
    }
    return texture_.Get();
}

HRESULT DeviceState::SetTexture(IDirectDrawSurface7* texture)
{
    // Textures are not held but set at once; setting the texture known to be there skips the call.
    if (textureKnown_ && texture_.Get() == texture) return D3D_OK;
    HRESULT hr = device_->SetTexture(0, texture);
    // After a failure nothing is known, so Texture asks the device next time.
    textureKnown_ = SUCCEEDED(hr);
    texture_ = textureKnown_ ? texture : nullptr;
    return hr;
}

void DeviceState::Send()
{
    for (int i = 0; i < count_; ++i) {
        Slot& s = slots_[i];
        if (!s.holding) continue;
        const HRESULT hr = s.stage
                               ? device_->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(s.type), s.held)
                               : device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.type), s.held);
        // sent takes the held value even when the call fails; known then stays false so the next
        // read asks the device, and holding is cleared either way, so a refused value is not sent
        // again.
        s.sent = s.held;
        s.known = SUCCEEDED(hr);
        s.holding = false;
    }
    if (worldHeld_) {
        // A copy is passed because SetTransform takes a non-const pointer.
        D3DMATRIX world = world_;
        worldKnown_ = SUCCEEDED(device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &world));
        worldSent_ = world_;
        worldHeld_ = false;
    }
    if (materialHeld_) {
        D3DMATERIAL7 material = material_;
        materialKnown_ = SUCCEEDED(device_->SetMaterial(&material));
        materialSent_ = material_;
        materialHeld_ = false;
    }
}

HRESULT DeviceState::DrawIndexed(D3DPRIMITIVETYPE type, DWORD format, void* vertices, DWORD vertexCount, WORD* indices,
                                 DWORD indexCount, DWORD flags)
{
    // Held states go out first so the draw is made with them.
    Send();
    return device_->DrawIndexedPrimitive(type, format, vertices, vertexCount, indices, indexCount, flags);
}

// Sends what is held, then forgets every known value and releases the texture reference, so that
// once other code has used the device, the next reads ask it afresh.
void DeviceState::HandOver()
{
    Send();
    count_ = 0;
    worldKnown_ = materialKnown_ = false;
    texture_.Reset();
    textureKnown_ = false;
}

// A scope opened while another scope on the same device is open shares that scope's states, so
// their changes go out together when the owner ends; with none open, or one on another device, it
// opens its own and becomes the innermost. Scopes must end in reverse order of opening, since each
// owner restores the one it found.
DeviceStateScope::DeviceStateScope(IDirect3DDevice7* device)
    : own_(device), outer_(openState), owner_(!openState || openState->Device() != device)
{
    state_ = owner_ ? &own_ : openState;
    if (owner_) openState = &own_;
}

DeviceStateScope::~DeviceStateScope()
{
    // A sharing scope sends nothing; its held changes go out when the owning scope ends or a draw
    // sends them.
    if (!owner_) return;
    own_.Send();
    openState = outer_;
}

void HandOverDeviceState(IDirect3DDevice7* device)
{
    // Only the innermost open scope is looked at, and only when it is for this device.
    if (openState && openState->Device() == device) openState->HandOver();
}
