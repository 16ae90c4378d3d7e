/*
 * Converts levels and host addresses to display text, and attenuation text back to its stored
 * value. The two attenuation functions mirror each other, so both must treat the special values
 * and the sign alike.
 */
#include "settings/value_text.h"

#include <limits>

#include "platform/text_encoding.h"
#include "settings/number_format.h"
#include "settings/text_compare.h"

std::wstring formatDb(int value, bool signedDisplay) {
    // Zero and negative values fall through, as %d writes the minus itself.
    if (signedDisplay && value > 0) return formatPrintf(L"+%d %s", {value, kDecibelUnit});
    return formatPrintf(L"%d %s", {value, kDecibelUnit});
}

std::wstring formatAttenuation(int value, bool negative) {
    if (value == kAttenuationFullMute) return L"Full Mute";
    if (value == kAttenuationOff) return L"Off";
    if (negative && value != 0) return formatPrintf(L"-%d %s", {value, kDecibelUnit});
    return formatPrintf(L"%d %s", {value, kDecibelUnit});
}

int parseAttenuation(std::string_view text, bool negative) {
    const std::wstring wide = fromUtf8(text);
    if (equalsIgnoreCase(wide, L"Full Mute")) return kAttenuationFullMute;
    if (equalsIgnoreCase(wide, L"Off")) return kAttenuationOff;
    const int value = parseLeadingInt(text);
    if (negative && value < 0) {
        // The lowest int has no positive counterpart and negating it would overflow, so it becomes
        // the highest int.
        return value == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -value;
    }
    return value;
}

std::wstring formatInt(int value) {
    return formatPrintf(L"%d", {value});
}

std::wstring formatHostPort(std::wstring_view host, std::uint16_t port) {
    // Port 80 is the HTTP default, so the host alone suffices.
    if (port == 0 || port == 80) return std::wstring(host);
    return formatPrintf(L"%s:%d", {host, port});
}
