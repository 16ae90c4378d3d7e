#pragma once

// The identity of one listed device, copied into every request, manager entry and list row.

#include <string>

struct DeviceIdentity {
    std::wstring manufacturer;  // the ConMon manufacturer id of the device
    std::wstring deviceName;    // its Dante device name
    std::wstring defaultName;   // its Dante default name
    std::wstring modelNumber;
    std::wstring productName;
    bool isVirtual = false;  // listed but never subscribed to or sent to (demo devices)
    bool reachable = false;
};
