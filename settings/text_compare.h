#pragma once

// Text comparison of the program's own code.

#include <string_view>

// The ASCII letters A-Z as a-z; every other character as it is.
constexpr wchar_t foldAsciiCase(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
}

// Whether two wide texts are equal when letter case is ignored. Only the ASCII letters A-Z and
// a-z are folded; every other character must match exactly, so the result never depends on a
// locale.
bool equalsIgnoreCase(std::wstring_view a, std::wstring_view b);

// Whether `text` contains `part` when ASCII letter case is ignored (as equalsIgnoreCase); an
// empty part is contained in every text.
bool containsIgnoreCase(std::wstring_view text, std::wstring_view part);
