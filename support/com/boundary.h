// The one boundary that every member of every class runs its body through.
//
//   HRESULT CCamera::Update() { return Member([&] { ... throw failure(E_POINTER, "..."); }); }
//
// On entry it clears the thread's error information, so that nothing an earlier call left
// is read as this call's. The body returns void (S_OK) or an HRESULT:
//   - a thrown failure is published as error information for the class and interface, and
//     its code returned;
//   - any other exception, and a machine fault (access violation, division fault), is
//     E_FAIL "Exception Raised." (unless the convention catches failure only);
//   - a success leaves no error information, whatever calls made inside it left;
//   - a failure the body returns keeps what was published for it inside the body (the
//     controller server publishes its own texts, a pass-through keeps its callee's), and
//     otherwise has none: an Item out of range has no text.
//
// A constructor has a boundary of its own, Construction, run by the class factory (object.h)
// around the making of an object: a failure the constructor throws (a child it cannot be
// without) publishes it for the class and the object is not made. It neither clears nor
// keeps clear the thread's error information otherwise: a constructor that goes on past a
// missing child has published that for the client to read once the object is made.
#pragma once
#include "error.h"
#include "failure.h"
#include <type_traits>

namespace zyk::com {

// What a member catches: everything (its Part's "Exception Raised."), or only the error
// record, letting any other exception go on to the caller.
enum class Catch { Everything, FailureOnly };

namespace detail {

inline void ClearErrorInfo() { SetErrorInfo(0, nullptr); }

template <class Body>
HRESULT RunBody(Body& body)
{
    if constexpr (std::is_void_v<decltype(body())>) {
        body();
        return S_OK;
    } else {
        return body();
    }
}

} // namespace detail

// Runs body inside a fault frame of its own, with every C++ exception caught too: true when
// it ran to its end. For a step over untrusted data (a file, what a platform reader hands
// out) that may fault where the caller goes on.
template <class Body>
bool RunProtected(Body&& body)
{
    bool finished = false;
    auto guarded = [&]() {
        try {
            body();
            finished = true;
        } catch (...) {}
    };
    return RunWithFaultFrame(guarded) == 0 && finished;
}

namespace detail {

// Runs body, publishing what it throws as the member convention says; reported tells
// whether it did.
template <class Body>
HRESULT Guarded(REFCLSID clsid, REFIID iid, Body& body, Catch catching, bool& reported)
{
    HRESULT hr = S_OK;
    auto report = [&](const failure& f) {
        hr = f.Report(clsid, iid);
        reported = true;
    };
    if (catching == Catch::FailureOnly) {
        try {
            hr = RunBody(body);
        } catch (const failure& f) {
            report(f);
        }
    } else {
        const bool finished = RunProtected([&] {
            try {
                hr = RunBody(body);
            } catch (const failure& f) {
                report(f);
            }
        });
        if (!finished) report(failure(E_FAIL, "Exception Raised."));
    }
    return hr;
}

} // namespace detail

template <class Body>
HRESULT Boundary(REFCLSID clsid, REFIID iid, Body&& body, Catch catching = Catch::Everything)
{
    detail::ClearErrorInfo();
    bool reported = false;
    const HRESULT hr = detail::Guarded(clsid, iid, body, catching, reported);
    if (!reported && SUCCEEDED(hr)) detail::ClearErrorInfo();
    return hr;
}

// The boundary of an object's making: what the constructor in body throws is published for
// the class and its code returned; the error information is otherwise left as it is.
template <class Body>
HRESULT Construction(REFCLSID clsid, REFIID iid, Body&& body)
{
    bool reported = false;
    return detail::Guarded(clsid, iid, body, Catch::Everything, reported);
}

} // namespace zyk::com
