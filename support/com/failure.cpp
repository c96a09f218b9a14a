// failure: the HRESULT and client text of an error record, and its report as COM error information.
#include "failure.h"
#include "error.h"
#include "module.h"
#include <string>

// The description is the system's message for hr, when FormatMessageA has one, followed directly
// by text. A null text adds nothing, so an HRESULT with no system message gives text alone.
failure::failure(HRESULT hr, const char* text) : result_(hr)
{
    std::string full;
    char* system = nullptr;
    DWORD n =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
                       nullptr, static_cast<DWORD>(hr), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                       reinterpret_cast<char*>(&system), 0, nullptr);
    // n is the number of characters written, so assign copies the message, trailing line break
    // included, without needing a terminator.
    if (n && system) full.assign(system, n);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the buffer, so it is freed here.
    if (system) LocalFree(system);
    full += text ? text : "";
    description_ = zyk::com::Bstr::Adopt(zyk::com::AnsiToBstr(full.c_str()));
}

failure::failure(HRESULT hr, UINT id) : result_(hr)
{
    char text[512] = {};
    // When the id is not in the string table, the description stays empty.
    if (LoadStringA(zyk::com::ThisModule().Instance(), id, text, sizeof text) <= 0) text[0] = 0;
    description_ = zyk::com::Bstr::Adopt(zyk::com::AnsiToBstr(text));
}

HRESULT failure::Report(const CLSID& clsid, const IID& iid) const
{
    return zyk::com::PublishError(clsid, iid, Description(), result_);
}
