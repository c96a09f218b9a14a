// CPosition: a point in space.
#pragma once
#include "zyk3D.h"
#include "com/object.h"

// A point in space, (0, 0, 0) after construction.
class CPosition : public zyk::com::CoClass<IPosition, &IID_IPosition, &CLSID_Position> {
public:
    HRESULT STDMETHODCALLTYPE get_X(float* out) override { return Get(x_, out); }
    HRESULT STDMETHODCALLTYPE put_X(float value) override { return Put(x_, value); }
    HRESULT STDMETHODCALLTYPE get_Y(float* out) override { return Get(y_, out); }
    HRESULT STDMETHODCALLTYPE put_Y(float value) override { return Put(y_, value); }
    HRESULT STDMETHODCALLTYPE get_Z(float* out) override { return Get(z_, out); }
    HRESULT STDMETHODCALLTYPE put_Z(float value) override { return Put(z_, value); }

private:
    // Each coordinate starts at zero; CPoint's Move, Scale and Rotate read all three through the
    // getters, transform them together and then write X, Y and Z back one setter at a time.
    float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f;
};
