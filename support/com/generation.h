// A device's generation: what its children are tied under from the set-up that hands them a
// platform device to the Free or the end that takes it away, and the hand-on of a new device.
#pragma once
#include "ptr.h"
#include "tie.h"
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zyk::com {

// The children of one set-up of a device. A child is tied under the generation's tie
// (Adopt); every object, child or member filed under one, says itself what it takes of a
// device handed on (ObjectRoot::TakesOnHandOn, in its constructor). Next lets every child
// of this generation go, releasing what they keep of the platform, and starts the next
// generation; the end of the generation does the same. ReleaseKept releases what they keep
// without letting them go, before the device hands them a new platform device. HandOn hands
// a device to the children adopted since the last Next and, from the second hand-on of a
// generation on, to every member under them too: the first reaches the members only as
// their collections file them. Its tie is the device's own, not under the device's tie.
class Generation {
public:
    Generation() = default;
    ~Generation() { tie_.Cut(); }
    Generation(const Generation&) = delete;
    Generation& operator=(const Generation&) = delete;

    const Tie& OwnTie() const { return tie_; }

    // Ties child under this generation (TieTo): it is handed each device as it says itself
    // (ObjectRoot::TakesOnHandOn).
    Tie Adopt(IUnknown* child) { return TieTo(child, tie_); }

    void Next()
    {
        tie_.Cut();
        tie_ = Tie();
        reach_ = Reach::Children;
    }

    void ReleaseKept() const { tie_.ReleaseKept(); }

    // Whether this generation handed a device on since it started.
    bool HandedOn() const { return reach_ == Reach::EveryMember; }

    // Every child takes what it needs of handing, even after another refused: the first
    // refusal is given back, for the device to report as its member allows.
    HRESULT HandOn(const Handing& handing)
    {
        HRESULT refusal = S_OK;
        for (const auto& receiver : tie_.ReceiversUnder(reach_ == Reach::EveryMember)) {
            HRESULT hr = receiver->take(handing);
            if (FAILED(hr) && SUCCEEDED(refusal)) refusal = hr;
        }
        reach_ = Reach::EveryMember;
        return refusal;
    }

private:
    // Whom the next hand-on reaches: a generation's first reaches the children it adopted
    // (their members take the device as they are filed); every later one reaches every
    // member under them too, since each holds the device handed before.
    enum class Reach { Children, EveryMember };

    Tie tie_;
    Reach reach_ = Reach::Children;
};

// The children a device keeps from one set-up to the next, though its getters give them out
// only while it is set up: Free empties each and shelves it (the device's field is then
// empty, and its getter answers "... Not Initialised."), and the next Initialise puts the
// same objects back before it hands them the new device. A client that held one across Free
// and Initialise holds the device's own.
class Shelf {
public:
    template <class T>
    void Put(Ptr<T>& field)
    {
        if (!field) return;
        back_.push_back([&field, kept = std::move(field)]() mutable { field = std::move(kept); });
    }
    void PutBack()
    {
        auto all = std::move(back_);
        back_.clear();
        for (auto& put : all) put();
    }

private:
    std::vector<std::function<void()>> back_;
};

} // namespace zyk::com
