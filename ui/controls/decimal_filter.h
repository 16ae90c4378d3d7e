#pragma once

// The rules of the decimal edit field, as pure functions over its text and selection.
//
// Keys: backspace and Ctrl+A, Ctrl+C, Ctrl+X always pass. '.' passes when the text has none.
// '-' passes when the text has none and the selection starts at 0. A digit is refused when
// the text has a '.' at p and the selection starts more than `decimals` after p, or when the
// text with the digit appended at its end (wherever the caret is) reads as a number above
// `maximum`. Every other character is refused.
//
// Paste: passes when the clipboard text is empty, or holds only digits, '-' and '.', with at
// most one '.', at most one '-', and a '-' only as its first character.

#include <string_view>

inline constexpr wchar_t kKeyBackspace = 0x08;
inline constexpr wchar_t kKeyCtrlA = 0x01;
inline constexpr wchar_t kKeyCtrlC = 0x03;
inline constexpr wchar_t kKeyCtrlX = 0x18;

bool decimalKeyAccepted(std::wstring_view text, int selectionStart, wchar_t key, int decimals,
                        double maximum);
bool decimalPasteAccepted(std::wstring_view clipboard);
// The number a text reads as: its leading decimal number, 0 when it has none.
double decimalValue(std::wstring_view text);
