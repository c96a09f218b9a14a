// ToAnsi, ToAnsiExact, FromAnsi and AnsiToBstr: text between BSTRs and the ANSI code page.
#include "text.h"

#include <new>
#include <utility>

namespace zyk::com {

std::string ToAnsi(const wchar_t* text)
{
    std::string out;
    if (!text || !*text) return out;
    // Asking with a null buffer and a length of -1 gives the size needed including the terminating
    // NUL, so n is one more than the text's byte count.
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // An n of 0 (the conversion failed) or 1 (only the NUL) gives the empty text.
    if (n <= 1) return out;
    out.resize(static_cast<size_t>(n));
    if (!WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr)) return {};
    // Drops the NUL written into the last byte, since std::string keeps its own terminator.
    out.resize(static_cast<size_t>(n) - 1);
    return out;
}

std::optional<std::string> ToAnsiExact(const wchar_t* text)
{
    if (!text || !*text) return std::string();
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &usedDefault);
    // When the sizing pass already reports a default character, some character has no code of its
    // own, so the second pass is not tried.
    if (n <= 1 || usedDefault) return std::nullopt;
    try {
        std::string ansi(static_cast<size_t>(n), '\0');
        if (!WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, ansi.data(), n, nullptr, &usedDefault) ||
            usedDefault)
            return std::nullopt;
        ansi.resize(static_cast<size_t>(n) - 1);
        // Read back: the text is exact only when the code page gives the same characters again.
        if (FromAnsi(ansi.c_str()) != text) return std::nullopt;
        return ansi;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::wstring FromAnsi(const char* text)
{
    std::wstring out;
    if (!text || !*text) return out;
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1) return out;
    out.resize(static_cast<size_t>(n));
    if (!MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n)) return {};
    out.resize(static_cast<size_t>(n) - 1);
    return out;
}

BSTR AnsiToBstr(const char* text)
{
    if (!text) text = "";
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return SysAllocString(L"");
    // A length of n - 1 characters plus the terminator SysAllocStringLen adds holds all n
    // characters the conversion writes.
    BSTR s = SysAllocStringLen(nullptr, static_cast<UINT>(n - 1));
    if (s) MultiByteToWideChar(CP_ACP, 0, text, -1, s, n);
    return s;
}

} // namespace zyk::com
