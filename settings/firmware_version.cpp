/*
 * Turns version numbers and build dates into device records and display texts. Both handlers
 * finish a record with its text, store it through the device's locking setter, then write the same
 * text to the device-information list. The firmware handler goes on to compare the new version
 * with the model's thresholds and may raise the two protocol flags. The parser stands apart and
 * touches no device.
 */
#include "settings/firmware_version.h"

#include "settings/device_info_settings.h"
#include "settings/harbrook_device.h"
#include "settings/label_tables.h"
#include "settings/number_format.h"

namespace {

// Option bits that choose the firmware text form.
constexpr std::uint32_t kOptionMinorOnlyText = 0x4;  // "%02d" of the minor
constexpr std::uint32_t kOptionTwoDigitMinor = 0x8;  // "%d.%02d"

// clang-format off
constexpr const wchar_t* monthNames[] = {L"Jan", L"Feb", L"March", L"April", L"May", L"June", L"July", L"Aug", L"Sept", L"Oct", L"Nov", L"Dec"};
// Indexed by the high four bits of the build byte, so it needs all sixteen entries. A byte of 0x35
// gives build 5 with the suffix "(35T)".
constexpr const wchar_t* buildSuffixes[] = {L"", L"(15T)", L"", L"(35T)", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L""};
// clang-format on

}  // namespace

FirmwareVersion parseVersionText(std::wstring_view text) {
    FirmwareVersion version;
    const std::size_t firstDot = text.find(L'.');
    if (firstDot == std::wstring_view::npos) {
        version.minor = static_cast<std::uint8_t>(parseLeadingInt(text));
        return version;
    }
    version.major = static_cast<std::uint8_t>(parseLeadingInt(text.substr(0, firstDot)));
    const std::wstring_view rest = text.substr(firstDot + 1);
    const std::size_t secondDot = rest.find(L'.');
    // With no second dot, secondDot is npos and substr takes the whole rest, so "2.1" still gets
    // its minor.
    version.minor = static_cast<std::uint8_t>(parseLeadingInt(rest.substr(0, secondDot)));
    if (secondDot != std::wstring_view::npos) {
        version.build = static_cast<std::uint16_t>(parseLeadingInt(rest.substr(secondDot + 1)));
    }
    return version;
}

void onFirmwareVersion(HarbrookDevice& device, std::uint8_t major, std::uint8_t minor,
                       std::uint16_t build) {
    VersionInfo firmware;
    firmware.version = {major, minor, build};
    const std::uint32_t options = device.getOptions();
    // Minor-only wins when both bits are set. Version 2.5 reads "05" here, "2.05" with the
    // two-digit option and "2.5" with neither.
    if (options & kOptionMinorOnlyText) {
        firmware.text = formatPrintf(L"%02d", {minor});
    } else if (options & kOptionTwoDigitMinor) {
        firmware.text = formatPrintf(L"%d.%02d", {major, minor});
    } else {
        firmware.text = formatPrintf(L"%d.%d", {major, minor});
    }
    device.setFirmwareVersion(firmware);
    device.deviceInfoList->setText(DeviceInfoFirmwareMcu1, firmware.text);

    // The comparison includes the build, though the text leaves it out. Firmware equal to the
    // threshold is not legacy.
    if (!device.legacyMicPre && device.getLegacyMicPreVersion().version > firmware.version) {
        device.legacyMicPre = true;
    }
    if (!device.useSetAll) {
        const VersionInfo setAll = device.getSetAllVersion();
        // The text test must stay: a model without a threshold answers version 0, which every
        // firmware reaches.
        if (!setAll.text.empty() && setAll.version <= firmware.version) device.useSetAll = true;
    }
}

void onBuildDate(HarbrookDevice& device, std::uint8_t year, std::uint8_t month, std::uint8_t day,
                 std::uint8_t buildByte) {
    BuildDate date{year, month, day, buildByte, {}};
    // A month outside 1 to 12 is shown as "Jan", which keeps the index inside the table; the
    // record still holds the month as reported.
    const wchar_t* monthName = (month >= 1 && month <= 12) ? monthNames[month - 1] : monthNames[0];
    date.text =
        formatPrintf(L"%02d %s 20%02d, Build %d %s",
                     {day, monthName, year, buildByte & 0x0F, buildSuffixes[buildByte >> 4]});
    device.setBuildDate(date);
    device.deviceInfoList->setText(DeviceInfoBuildInfoFpga1, date.text);
}
