/*
 * Turns dotted text into length-prefixed DNS labels and back, and compares names with ASCII case
 * folded. Text enters through appendDnsLabels, to which dnsNameFromText adds the total length
 * limit and the closing zero; dnsNameToText walks the labels the other way and escapes each one.
 * The functions share no state, and a failed conversion leaves the caller's output as it was.
 */
#include "platform/dnssd/dns_name.h"

#include <algorithm>

namespace {

char lowered(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Collects unescaped bytes in label and flushes them at each unescaped dot, so the limit of 63
// counts real bytes, not escapes: "a\.b.c" becomes 3 "a.b" 1 "c".
bool appendDnsLabels(std::string_view text, std::string& wire) {
    const std::size_t start = wire.size();
    std::string label;
    auto finishLabel = [&]() {
        // An empty label would write a zero length byte, which ends a name on the wire.
        if (label.empty() || label.size() > kDnsMaxLabel) return false;
        wire.push_back(static_cast<char>(label.size()));
        wire += label;
        label.clear();
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (!finishLabel()) {
                wire.resize(start);
                return false;
            }
            continue;
        }
        if (c != '\\') {
            label.push_back(c);
            continue;
        }
        if (i + 1 >= text.size()) {
            wire.resize(start);
            return false;
        }
        const char next = text[i + 1];
        if (next == '.' || next == '\\') {
            label.push_back(next);
            ++i;
        } else if (i + 3 < text.size() && isDigit(next) && isDigit(text[i + 2]) &&
                   isDigit(text[i + 3])) {
            // "\065" gives 0 * 100 + 6 * 10 + 5 = 65, the letter A; "\256" is refused because it
            // does not fit a byte.
            const int value = (next - '0') * 100 + (text[i + 2] - '0') * 10 + (text[i + 3] - '0');
            if (value > 255) {
                wire.resize(start);
                return false;
            }
            label.push_back(static_cast<char>(value));
            i += 3;
        } else {
            wire.resize(start);
            return false;
        }
    }
    // Without a trailing dot the last label is still pending here; with one it is already flushed
    // and label is empty.
    if (!label.empty() && !finishLabel()) {
        wire.resize(start);
        return false;
    }
    return true;
}

bool dnsNameFromText(std::string_view text, std::string& wire) {
    std::string built;
    // The + 1 counts the final zero, so the labels may take at most 254 bytes.
    if (!appendDnsLabels(text, built) || built.empty() || built.size() + 1 > kDnsMaxName) {
        return false;
    }
    built.push_back('\0');
    wire = std::move(built);
    return true;
}

void appendEscapedLabel(std::string& text, std::string_view label) {
    for (const char c : label) {
        // Unsigned, so that bytes from 0x80 up (UTF-8 text) are not negative and taken for control
        // bytes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '.' || byte == '\\') {
            text.push_back('\\');
            text.push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            text.push_back('\\');
            text.push_back(static_cast<char>('0' + byte / 100));
            text.push_back(static_cast<char>('0' + byte / 10 % 10));
            text.push_back(static_cast<char>('0' + byte % 10));
        } else {
            text.push_back(c);
        }
    }
}

std::string dnsNameToText(std::string_view wire) {
    std::string text;
    std::size_t i = 0;
    while (i < wire.size() && wire[i] != '\0') {
        const std::size_t length = static_cast<unsigned char>(wire[i]);
        // A length byte that claims more than is left is cut to the end of wire.
        appendEscapedLabel(text, wire.substr(i + 1, std::min(length, wire.size() - i - 1)));
        text.push_back('.');
        i += length + 1;
    }
    if (text.empty()) text.push_back('.');
    return text;
}

// Lowering the length bytes too is harmless: at most 63, they lie below 'A' (65).
std::string dnsNameKey(std::string_view wire) {
    std::string key(wire);
    for (char& c : key)
        c = lowered(c);
    return key;
}

bool dnsNameEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowered(a[i]) != lowered(b[i])) return false;
    }
    return true;
}

std::string_view dnsNameFirstLabel(std::string_view wire) {
    if (wire.empty() || wire[0] == '\0') return {};
    const std::size_t length = static_cast<unsigned char>(wire[0]);
    if (length + 1 > wire.size()) return {};
    return wire.substr(1, length);
}
