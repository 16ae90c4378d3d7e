/*
 * Decides from plain text whether a key or a paste may enter a decimal field, without touching any
 * widget. The maximum is tested on the number the text would read as, through decimalValue.
 */
#include "ui/controls/decimal_filter.h"

#include <cwchar>
#include <string>

double decimalValue(std::wstring_view text) {
    // wcstod needs a terminating null, which a view does not guarantee.
    const std::wstring copy(text);
    return std::wcstod(copy.c_str(), nullptr);
}

bool decimalKeyAccepted(std::wstring_view text, int selectionStart, wchar_t key, int decimals,
                        double maximum) {
    if (key == kKeyBackspace || key == kKeyCtrlA || key == kKeyCtrlC || key == kKeyCtrlX) {
        return true;
    }
    if (key == L'.') return text.find(L'.') == std::wstring_view::npos;
    if (key == L'-') return text.find(L'-') == std::wstring_view::npos && selectionStart == 0;
    if (key < L'0' || key > L'9') return false;
    const std::size_t point = text.find(L'.');
    // With "12.3" and one decimal the point is at 2: a digit at 3 may pass, one at 4 is refused.
    if (point != std::wstring_view::npos && selectionStart > static_cast<int>(point) + decimals) {
        return false;
    }
    // With a maximum of 99.9, "99" and the key 5 read as 995 and are refused, even with the caret
    // at the front.
    std::wstring appended(text);
    appended.push_back(key);
    return decimalValue(appended) <= maximum;
}

bool decimalPasteAccepted(std::wstring_view clipboard) {
    int points = 0;
    int minuses = 0;
    for (std::size_t i = 0; i < clipboard.size(); ++i) {
        const wchar_t c = clipboard[i];
        if (c == L'.') {
            ++points;
        } else if (c == L'-') {
            if (i != 0) return false;
            ++minuses;
        } else if (c < L'0' || c > L'9') {
            return false;
        }
    }
    return points <= 1 && minuses <= 1;
}
