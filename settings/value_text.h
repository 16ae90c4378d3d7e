#pragma once

// The texts of decibel, attenuation and plain integer values, and the host-and-port text.

#include <cstdint>
#include <string>
#include <string_view>

// The unit word of every decibel text.
inline constexpr wchar_t kDecibelUnit[] = L"dB";

// Attenuation values with a text of their own.
inline constexpr int kAttenuationOff = 254;
inline constexpr int kAttenuationFullMute = 255;

// "+%d %s" with "dB" when signedDisplay is set and the value is above 0, else "%d %s":
// (6, true) "+6 dB", (0, true) "0 dB", (-6, any) "-6 dB", (6, false) "6 dB".
std::wstring formatDb(int value, bool signedDisplay);

// 255 "Full Mute", 254 "Off"; otherwise "-%d %s" with "dB" when `negative` is set and the
// value is not 0, else "%d %s" (the value is stored positive: (10, true) shows "-10 dB").
std::wstring formatAttenuation(int value, bool negative);

// The value of an attenuation text (narrow, the thread's ANSI code page): "Full Mute" 255 and
// "Off" 254 in any letter case; otherwise the leading integer, made positive when `negative`
// is set and it is below 0 ("-10 dB" gives 10).
int parseAttenuation(std::string_view text, bool negative);

// "%d" of the value.
std::wstring formatInt(int value);

// "%s:%d" of host and port; a port of 0 or 80 gives the host alone.
std::wstring formatHostPort(std::wstring_view host, std::uint16_t port);
