// Tables that turn a platform's result codes into what the client is told, and their lookup.
#pragma once
#include <windows.h>
#include <cstddef>
#include <type_traits>

namespace zyk::com {

// One row of a result-code table: a code and what the client is told for it (a text, or a
// string-table id).
template <class Text>
struct CodeText {
    HRESULT code;
    Text text;
};

// What the table says for hr, or other when the table does not list it.
template <class Text, size_t N>
Text TextOf(const CodeText<Text> (&table)[N], HRESULT hr, std::type_identity_t<Text> other = {})
{
    for (const CodeText<Text>& row : table)
        if (row.code == hr) return row.text;
    return other;
}

} // namespace zyk::com
