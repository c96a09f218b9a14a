// Device3D's second Initialise: the scene carried over from the old device to the new one.
#include "device3d.h"
#include "com/handed.h"
#include "com/ptr.h"

using zyk::com::Ptr;

namespace {

// The states the scene's fog, its render options and its ambient light set on the device.
const D3DRENDERSTATETYPE kCarriedStates[] = {
    D3DRENDERSTATE_ANTIALIAS,    D3DRENDERSTATE_SHADEMODE,      D3DRENDERSTATE_LINEPATTERN,
    D3DRENDERSTATE_DITHERENABLE, D3DRENDERSTATE_SPECULARENABLE, D3DRENDERSTATE_LIGHTING,
    D3DRENDERSTATE_AMBIENT,      D3DRENDERSTATE_FOGENABLE,      D3DRENDERSTATE_FOGCOLOR,
    D3DRENDERSTATE_FOGTABLEMODE, D3DRENDERSTATE_FOGVERTEXMODE,  D3DRENDERSTATE_FOGSTART,
    D3DRENDERSTATE_FOGEND,       D3DRENDERSTATE_FOGDENSITY,     D3DRENDERSTATE_RANGEFOGENABLE,
};
// Only these three transforms are carried; every other transform state on the new device keeps
// whatever value it starts with.
const D3DTRANSFORMSTATETYPE kCarriedTransforms[] = {D3DTRANSFORMSTATE_WORLD, D3DTRANSFORMSTATE_VIEW,
                                                    D3DTRANSFORMSTATE_PROJECTION};

// Visits each member of a collection, as the interface iid, in the collection's order.
template <class Itf, class Collection, class F>
void EachMember(Collection* collection, REFIID iid, F&& visit)
{
    // A null collection, a failing enumerator, or one that does not answer IEnumVARIANT visits
    // nothing.
    if (!collection) return;
    Ptr<IUnknown> unknown;
    if (FAILED(collection->get__NewEnum(unknown.Out())) || !unknown) return;
    Ptr<IEnumVARIANT> members = unknown.As<IEnumVARIANT>(IID_IEnumVARIANT);
    if (!members) return;
    VARIANT v;
    VariantInit(&v);
    ULONG got = 0;
    // Fetches one member per call and stops at the first answer other than S_OK, such as S_FALSE
    // at the end.
    while (members->Next(1, &v, &got) == S_OK && got == 1) {
        // Members that are not dispatch pointers or do not answer iid are skipped.
        if (V_VT(&v) == VT_DISPATCH && V_DISPATCH(&v)) {
            Ptr<Itf> member;
            if (SUCCEEDED(V_DISPATCH(&v)->QueryInterface(iid, reinterpret_cast<void**>(member.Out()))) && member)
                visit(member.Get());
        }
        // Releases what the fetched VARIANT holds each round before v is reused.
        VariantClear(&v);
    }
}

} // namespace

CDevice3D::SceneStates CDevice3D::ReadSceneStates() const
{
    SceneStates states;
    // With no device the states stay empty, and WriteSceneStates then sets nothing.
    if (!device_) return states;
    for (D3DRENDERSTATETYPE state : kCarriedStates) {
        DWORD value = 0;
        // A state the old device cannot report is left out, so the new device keeps its own value
        // for it.
        if (SUCCEEDED(device_->GetRenderState(state, &value))) states.renderStates.emplace_back(state, value);
    }
    for (D3DTRANSFORMSTATETYPE which : kCarriedTransforms) {
        D3DMATRIX m{};
        if (SUCCEEDED(device_->GetTransform(which, &m))) states.transforms.emplace_back(which, m);
    }
    states.hasMaterial = SUCCEEDED(device_->GetMaterial(&states.material));
    // The lights at the indices of the filed lights, as the device holds them.
    EachMember<ILight>(lights_.Get(), IID_ILight, [&](ILight* light) {
        long id = 0;
        if (FAILED(light->get_ID(&id))) return;
        // The light's ID is used as the device's light index; a light whose ID or record cannot be
        // read is dropped, and an unreadable enable flag counts as disabled.
        SceneStates::Light l{static_cast<DWORD>(id), {}, FALSE};
        if (FAILED(device_->GetLight(l.index, &l.record))) return;
        if (FAILED(device_->GetLightEnable(l.index, &l.enabled))) l.enabled = FALSE;
        states.lights.push_back(l);
    });
    return states;
}

void CDevice3D::WriteSceneStates(const SceneStates& states) const
{
    if (!device_) return;
    for (const auto& [state, value] : states.renderStates) device_->SetRenderState(state, value);
    for (const auto& [which, m] : states.transforms) {
        // SetTransform takes a non-const pointer while states is const, hence the copy; the
        // material and lights below are copied for the same reason.
        D3DMATRIX copy = m;
        device_->SetTransform(which, &copy);
    }
    if (states.hasMaterial) {
        D3DMATERIAL7 copy = states.material;
        device_->SetMaterial(&copy);
    }
    for (const SceneStates::Light& l : states.lights) {
        D3DLIGHT7 copy = l.record;
        // A light the new device refuses in SetLight is never enabled.
        if (SUCCEEDED(device_->SetLight(l.index, &copy))) device_->LightEnable(l.index, l.enabled ? TRUE : FALSE);
    }
}
