/*
 * Turns wide texts into UTF-8 strings, either whole or cut to a byte limit through one shared
 * helper.
 */
#include "settings/ansi_text.h"

#include "platform/text_encoding.h"

namespace {

std::string toUtf8Cut(std::wstring_view text, std::size_t maxBytes) {
    std::string narrow = toUtf8(text);
    // The limit counts bytes, so 99 bytes hold 99 ASCII letters but only 49 two-byte characters.
    narrow.resize(truncateUtf8(narrow, maxBytes).size());
    return narrow;
}

}  // namespace

std::string toAnsi(std::wstring_view text) {
    return toUtf8Cut(text, kAnsiTextMaxBytes);
}

std::string copyToAnsi(std::wstring_view text) {
    return toUtf8Cut(text, kAnsiCopyTextMaxBytes);
}

std::string toStdString(std::wstring_view text) {
    return toUtf8(text);
}
