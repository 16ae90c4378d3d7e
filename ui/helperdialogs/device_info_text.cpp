/*
 * Builds the description of a device as plain text in four blocks: device, Dante, capabilities and
 * options, each followed by an empty line. The last two come from bit tables, whose order is the
 * order of the lines. It only reads the device, so the caller has to keep other threads from
 * changing it meanwhile.
 */
#include "ui/helperdialogs/device_info_text.h"

#include <cstdint>

#include "settings/device_info_settings.h"

namespace {

// One bit of a flag word and the line shown when it is set.
struct BitLine {
    std::uint32_t bit;
    const wchar_t* line;
};

// clang-format off
constexpr BitLine kCapabilityLines[] = {
    {0x1, L"    Device Specific 1"},
    {0x2, L"    Device Specific 2"},
    {0x4, L"    Device Specific 3"},
    {0x8, L"    Device Specific 4"},
    {0x10, L"    VU Meter Support Version 1"},
    {0x20, L"    VU Meter Support Version 2"},
    {0x40, L"    Keep Alive Version 2"},
    {0x80, L"    Device Refresh for Multiple Velmoras"},
    {0x100, L"    Management IP: "},
    {0x200, L"    Main FPGA Build: "},
    {0x400, L"    Venue View Meter Support"},
    {0x800, L"    Load Audio Files"},
    {0x1000, L"    Venue View Meter Support Version 2"},
};

// Bits without an entry, such as 0x2 or 0x20, are not shown: options of 0x3 give only the Mic Kill
// line.
constexpr BitLine kOptionLines[] = {
    {0x1, L"    Mic Kill"},
    {0x4, L"    Display Minor Version Only"},
    {0x8, L"    Display Minor Version With 2 Digits"},
    {0x10, L"    Supports Device Info Command"},
    {0x40, L"    Has Capabilities Menu"},
    {0x200, L"    Uses Progress Dialog When Loading Settings"},
    {0x400, L"    No Save / Load Configurations"},
    {0x800, L"    Supports Venue View"},
    {0x2000, L"    Has Device Settings Menu"},
};
// clang-format on

constexpr wchar_t kEnd[] = L"\r\n";

void addLine(std::wstring& text, std::wstring_view line) {
    text += line;
    text += kEnd;
}

// An empty value drops the whole line, label included, so a device without that part shows no bare
// label.
void addIfSet(std::wstring& text, std::wstring_view label, const std::wstring& value) {
    if (!value.empty()) addLine(text, std::wstring(label) + value);
}

}  // namespace

std::wstring buildDeviceInfoText(const HarbrookDevice& device) {
    std::wstring text;
    addLine(text, L"Device Information:");
    addLine(text, L"    Device Name: " + device.deviceName);
    addLine(text, L"    Product: " + device.productName);
    addLine(text, L"    Serial Number: " + device.deviceInfoList->getText(DeviceInfoSerialNumber));
    addLine(text, L"    Application / Main Firmware Version: " + device.getFirmwareVersion().text);
    addIfSet(text, L"    Secondary Firmware Version: ", device.getMcu2Version().text);
    addIfSet(text, L"    FPGA Firmware Version: ", device.getFpga1Version().text);
    addIfSet(text, L"    Board Revision: ", device.getHardwareRevision());
    text += kEnd;

    addLine(text, L"Dante Information:");
    addLine(text, L"    Model: " + device.getDanteModelName());
    addLine(text, L"    Product Version: " + device.getDanteSecondVersion().text);
    addLine(text, L"    Software Version: " + device.getDanteVersion().text);
    text += kEnd;

    const std::uint32_t capabilities = device.capabilities;
    // Tests the whole word, so this text appears only when no bit at all is set.
    if (capabilities == 0) {
        addLine(text, L"No Capabilities Found");
    } else {
        addLine(text, L"Capabilities:");
        for (const BitLine& line : kCapabilityLines) {
            // Capabilities of 0x410 give two lines: VU Meter Support Version 1 (0x10) and Venue
            // View Meter Support (0x400).
            if ((capabilities & line.bit) == 0) continue;
            // A copy, because the entries for 0x100 and 0x200 are only labels and get the device's
            // web address or build date added.
            std::wstring entry = line.line;
            if (line.bit == 0x100) entry += device.getWebAddress();
            if (line.bit == 0x200) entry += device.getBuildDate().text;
            addLine(text, entry);
        }
    }
    text += kEnd;

    const std::uint32_t options = device.getOptions();
    if (options == 0) {
        addLine(text, L"No Options Found");
    } else {
        addLine(text, L"Options:");
        for (const BitLine& line : kOptionLines)
            if ((options & line.bit) != 0) addLine(text, line.line);
    }
    text += kEnd;
    return text;
}
