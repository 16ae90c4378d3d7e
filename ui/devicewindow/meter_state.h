#pragma once

// MeterState: how a device window or venue view meters its device.

#include <string>

enum MeterState : int {
    MeterStateNone = 0,        // not yet known (the state at construction)
    MeterStateNotCapable = 1,  // the device cannot meter
    MeterStateOff = 2,         // the meter switch is off
    MeterStateOn = 3,          // on: level blocks are played
    MeterStateActive = 4,      // active: meter packets are arriving
};

// "Not Capable", "Disabled", "Enabled", "Active"; "None" for any other value.
std::wstring meterStateText(int state);
