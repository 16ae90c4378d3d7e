#include "platform/text_encoding.h"

#include <cstdint>

#include "platform/utf8_code_point.h"

static_assert(sizeof(wchar_t) == 4, "wide texts are UTF-32");

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

std::string toUtf8(std::wstring_view text) {
    // Most texts are ASCII: their bytes are written straight into a buffer of the final size,
    // and only a text with another character goes on character by character from there.
    std::string out(text.size(), '\0');
    std::size_t ascii = 0;
    for (; ascii < text.size(); ++ascii) {
        const auto c = static_cast<std::uint32_t>(text[ascii]);
        if (c >= 0x80) break;
        out[ascii] = static_cast<char>(c);
    }
    if (ascii == text.size()) return out;
    out.resize(ascii);
    for (wchar_t w : text.substr(ascii)) {
        // A negative wchar_t becomes a value above 0x10FFFF: no scalar value.
        const auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(w));
        if (c < 0x80) {  // most texts are ASCII: one byte each
            out.push_back(static_cast<char>(c));
            continue;
        }
        char encoded[kUtf8MaxBytes];
        const std::size_t length = encodeUtf8CodePoint(c, encoded);
        if (length == 0) {
            out.push_back('?');
        } else {
            out.append(encoded, length);
        }
    }
    return out;
}

std::wstring fromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        // Length of the sequence and the allowed range of its second byte (the first
        // continuation byte carries the overlong, surrogate and upper-limit checks).
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        std::uint32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++j) {
            if (j >= text.size()) {
                complete = false;
                break;
            }
            const auto b = static_cast<unsigned char>(text[j]);
            const bool fits = k == 1 ? (b >= low && b <= high) : isContinuation(b);
            if (!fits) {
                complete = false;
                break;
            }
            c = (c << 6) | (b & 0x3F);
        }
        out.push_back(static_cast<wchar_t>(complete ? c : kReplacement));
        i = j;
    }
    return out;
}

std::string_view truncateUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[maxBytes] is the first byte left out. Find the start of the sequence it belongs to
    // (a sequence is at most four bytes long, so at most three bytes back); when that sequence
    // runs past the limit it goes as a whole.
    std::size_t start = maxBytes;
    for (int back = 0; back < 3 && start > 0; ++back) {
        if (!isContinuation(static_cast<unsigned char>(text[start]))) break;
        --start;
    }
    const auto lead = static_cast<unsigned char>(text[start]);
    if (lead >= 0xC0) {
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (start + length > maxBytes) return text.substr(0, start);
    }
    return text.substr(0, maxBytes);
}
