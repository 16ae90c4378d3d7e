/*
 * Compares wide texts character by character after folding both sides with foldAsciiCase.
 */
#include "settings/text_compare.h"

#include <algorithm>

bool equalsIgnoreCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return foldAsciiCase(x) == foldAsciiCase(y); });
}

bool containsIgnoreCase(std::wstring_view text, std::wstring_view part) {
    const auto same = [](wchar_t x, wchar_t y) { return foldAsciiCase(x) == foldAsciiCase(y); };
    // The empty part is tested first: with both texts empty, std::search returns the end, which
    // would read as not found.
    return part.empty() ||
           std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end();
}
