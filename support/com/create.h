// Creation of child objects by class id, as every parent of the servers does it, and the
// creation cache under it.
//
// Making a child
// --------------
// Every parent makes its children of the servers' own classes with zyk::com::Create (below),
// and ties with TieTo (tie.h) a child it lets go by a tie. Create goes through the cache,
// or with Through::Com straight to COM, where a class's maker makes it with
// CoCreateInstance (zykGFX's lists, zykSYSTEM's, zykSOUND's Buffers, the world's writers). Objects of the platform and of
// another server (the applet's servers, DirectShow's filter graph, the registrar) are made
// with CoCreateInstance, outside the cache.
//
// The creation cache
// ------------------
// COM reads a class's registration each time it is asked to make an object, several
// registry reads a creation. CreateComObject (under Create) saves them in two ways:
// - Within a CreationScope: the outermost scope open on the thread fetches each class's
//   class object once and holds a reference on it until it closes; every creation on the
//   thread goes through it meanwhile. A class object that cannot be fetched is not kept.
// - Without a scope: a thread keeps the class objects of this module that COM handed it
//   (no reference: the module keeps them until it is unloaded) and makes those classes
//   through them directly. Another module's classes are asked of COM each time.
// What a thread keeps without a scope is dropped when a class registration may have
// changed: the keys under HKEY_CLASSES_ROOT (the machine's and the user's) are watched,
// each through a change notification of its own that is armed again before the change is
// counted, and a creation started from outside any creation (not a child made inside one)
// compares the count with the one its thread kept by, and drops them all when it moved.
// A change that ended before such a creation began is seen by it. Where the keys cannot be
// watched nothing is kept, and each creation goes to COM. A class object registered in the
// process (CoRegisterClassObject) is no registration change: a thread that already keeps the
// module's own class object goes on making the class through it.
#pragma once
#include <windows.h>
#include <unknwn.h>
#include "failure.h"
#include "ptr.h"
#include "tie.h"

// CoInitialize(NULL) on the calling thread; constructors call it and ignore the result.
HRESULT InitialiseCOM();

// An in-process object of the class with no outer object, through the creation cache.
// Returns the interface with one reference for the caller, or NULL after writing the
// failure to the debugger ("CoCreateInstanceEx Failed.", with " (No Interface)" for
// E_NOINTERFACE). COM's answer goes to *result when it is given.
IUnknown* CreateComObject(const CLSID& clsid, const IID& iid, HRESULT* result = nullptr);

// Keeps the class objects that CreateComObject fetches while it is open, for work that
// creates many objects of few classes (a world load, device3d_world.cpp). Scopes nest: an
// inner one uses the outermost one's class objects, which go when that closes. A class
// whose class object cannot be fetched is asked again each time, so it fails where it would
// have failed without the scope. The registration watch does not reach into a scope: a
// class registered anew while one is open is still made through the class object it kept.
class CreationScope {
public:
    CreationScope();
    ~CreationScope();
    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;

    // The class object of the innermost open scope of this thread; NULL without a scope
    // or when the class cannot be made.
    static IClassFactory* Factory(const CLSID& clsid);

private:
    struct Entry {
        CLSID clsid;
        IClassFactory* factory;
    };
    Entry* entries_ = nullptr;
    size_t count_ = 0, capacity_ = 0;
    CreationScope* outer_;
};

namespace zyk::com {

// COM on the calling thread for the holder's lifetime: InitialiseCOM when made, and
// CoUninitialize when let go if that succeeded. An object holds one as its first member, so
// that COM is there before its children are made and until after they are let go.
class Apartment {
public:
    Apartment() : result_(InitialiseCOM()) {}
    ~Apartment()
    {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

    // What InitialiseCOM returned.
    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};

// How Create reaches COM: through the creation cache, or straight through CoCreateInstance
// where the class's maker makes it that way, so that a class object a client registered in
// the process (CoRegisterClassObject) after the cache kept the module's own makes it.
enum class Through { Cache, Com };

// The one way to make a child, as its interface Itf (whose id the type carries), its
// reference adopted by the Ptr. With notRegistered, a class that cannot be made throws
// failure(E_FAIL, notRegistered); without, the Ptr is empty and *result (when given) holds
// COM's answer.
template <class Itf>
Ptr<Itf> Create(const CLSID& clsid, const char* notRegistered = nullptr, HRESULT* result = nullptr,
                Through through = Through::Cache)
{
    const IID& iid = __uuidof(Itf);
    Ptr<Itf> made;
    if (through == Through::Cache) {
        made = Ptr<Itf>::Adopt(reinterpret_cast<Itf*>(CreateComObject(clsid, iid, result)));
    } else {
        const HRESULT hr =
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(made.Out()));
        if (result) *result = hr;
    }
    if (!made && notRegistered) throw failure(E_FAIL, notRegistered);
    return made;
}

} // namespace zyk::com
