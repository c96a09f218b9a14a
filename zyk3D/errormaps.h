// Result-code mappings from DirectDraw, Direct3D and D3DX to the engine's error texts.
#pragma once
#include "com/codetext.h"
#include <windows.h>

// A table of result codes and the string-table ids of their texts.
using CodeText = zyk::com::CodeText<UINT>;

// A device call refused for its arguments (E_INVALIDARG) or its object
// (DDERR_INVALIDOBJECT); any other code is not listed.
extern const CodeText kRefusedCall[2];

// Rendering-context creation failed with hr: throws the failure that goes with it.
[[noreturn]] void ThrowContextCreationFailure(HRESULT hr);

// Presenting a frame failed with hr: throws the failure that goes with it.
[[noreturn]] void ThrowFramePresentationFailure(HRESULT hr);

// String-table ids of the engine.
enum : UINT {
    IDS_PROJNAME = 100,
    IDS_OUTOFMEMORY = 101,
    IDS_INVALIDPARAMETER = 102,
    IDS_INVALIDOBJECT = 103,
    IDS_UNKNOWNERROR = 104,
    IDS_UNSUPPORTED = 105,
    IDS_GENERICERROR = 109,
    IDS_NULLPOINTER = 112,
    IDS_FOGUNAVAILABLE = 156,
    IDS_NODDRAW = 157,
    IDS_D3DXINITFAILED = 158,
};
