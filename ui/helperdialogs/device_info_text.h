#pragma once

// The factory dialog's description of a device: its information, its Dante information, its
// capability bits and its model's option bits, as lines ending in "\r\n".

#include <string>

#include "settings/harbrook_device.h"

std::wstring buildDeviceInfoText(const HarbrookDevice& device);
