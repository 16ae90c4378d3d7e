#pragma once

// Firmware versions and build dates: the version type shared by the devices' reports and the
// models' thresholds, and the handlers that store a reported version or build date in a
// device.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

class HarbrookDevice;

// A firmware version, ordered by major, then minor, then build.
struct FirmwareVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint16_t build = 0;

    // (major << 24) | (minor << 16) | build, compared unsigned.
    constexpr std::uint32_t key() const {
        return (std::uint32_t{major} << 24) | (std::uint32_t{minor} << 16) | build;
    }
    friend constexpr bool operator==(const FirmwareVersion& a, const FirmwareVersion& b) {
        return a.key() == b.key();
    }
    friend constexpr std::strong_ordering operator<=>(const FirmwareVersion& a,
                                                      const FirmwareVersion& b) {
        return a.key() <=> b.key();
    }
};

// A version with its 32-bit build number (the fourth number of a Dante version; 0 for every
// other version) and its text.
struct VersionInfo {
    FirmwareVersion version;
    std::uint32_t buildNumber = 0;
    std::wstring text;
};

// The build date of a device's firmware: two-digit year (2000 added for display), month
// 1-12, day, a build byte (low four bits the build number, high four bits a suffix) and the
// build text.
struct BuildDate {
    std::uint8_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t buildByte = 0;
    std::wstring text;
};

// A version typed as text: "7" sets only the minor (0.7.0), "2.1" major and minor, "1.2.3"
// all three; only the first two dots split ("1.2.3.4" is 1.2.3). Each part is its leading
// decimal integer (0 when none), kept in the part's width (its low 8 or 16 bits).
FirmwareVersion parseVersionText(std::wstring_view text);

// Stores a reported firmware version in the device: its version and text ("%02d" of the minor
// with option 0x4, "%d.%02d" with 0x8, else "%d.%d"; never the build), the text as
// device-information setting 0, and sets the device's legacyMicPre flag when the firmware is
// below the model's getLegacyMicPreVersion and its useSetAll flag when the model's
// getSetAllVersion has a text and the firmware is at least that version. The flags are never
// cleared.
void onFirmwareVersion(HarbrookDevice& device, std::uint8_t major, std::uint8_t minor,
                       std::uint16_t build);

// Stores a reported build date in the device with its text
// "%02d %s 20%02d, Build %d %s" (day, month name, year, build number, suffix), also as
// device-information setting 8.
void onBuildDate(HarbrookDevice& device, std::uint8_t year, std::uint8_t month, std::uint8_t day,
                 std::uint8_t buildByte);
