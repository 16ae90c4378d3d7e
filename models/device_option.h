#pragma once

#include <cstdint>

// Bits of a model's option word. They say how the rest of the program treats the model:
// how its name and firmware are shown, which commands and menus its device window offers,
// whether it can be placed in venue views and whether it is reached through its HTTP interface.
enum DeviceOption : std::uint32_t {
    OptionMicKill = 0x1,               // "Mic Kill": the list's Mic Kill command reaches it
    OptionProductName = 0x2,           // the model text is a product name, shown unchanged
    OptionMinorVersionOnly = 0x4,      // "Display Minor Version Only"
    OptionTwoDigitMinor = 0x8,         // "Display Minor Version With 2 Digits"
    OptionDeviceInfoCommand = 0x10,    // "Supports Device Info Command"
    OptionAudioMeter = 0x20,           // the device window offers audio metering
    OptionCapabilitiesMenu = 0x40,     // "Has Capabilities Menu"
    OptionManagementAddress = 0x80,    // the capability box shows the "Management IP: " line
    OptionAskCapabilities = 0x100,     // after the version reply, ask for device-info item 5
    OptionProgressDialog = 0x200,      // "Uses Progress Dialog When Loading Settings"
    OptionNoSaveLoad = 0x400,          // "No Save / Load Configurations"
    OptionVenueView = 0x800,           // "Supports Venue View"
    OptionAudioFiles = 0x1000,         // the device window offers "Load Audio Files"
    OptionSettingsMenu = 0x2000,       // "Has Device Settings Menu"
    OptionHttpApi = 0x4000,            // controlled through its HTTP interface, not ConMon
    OptionAskAllDeviceInfo = 0x10000,  // after the version reply, ask for all device information
    OptionPrimaryAddress = 0x20000,    // the capability box shows the "Primary IP: " line
    OptionStatusBar = 0x40000,         // the device window has a status bar
    OptionPlainSerial = 0x80000000,    // the serial number text is "%05d" alone
};

// The option bits a catalogue row carries; a model object's option word agrees with its
// catalogue row on exactly these bits.
inline constexpr std::uint32_t kCatalogOptionMask =
    OptionMicKill | OptionProductName | OptionVenueView | OptionHttpApi;
