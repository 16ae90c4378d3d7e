#pragma once

// Shared answers of the model classes' constant operations.

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/firmware_version.h"

// A firmware threshold of a model: major.minor, build 0, with its text ("2.1", "1.4", or for a
// minor-only version two digits such as "07"). An empty text marks a threshold that never
// applies (getSetAllVersion of a model that never uses SetAllDeviceSettingsId).
VersionInfo modelVersion(std::uint8_t major, std::uint8_t minor, std::wstring_view text);

// The maker's products page (kProductsPage) followed by a model's folder ("m614/").
std::wstring productPageFor(std::wstring_view folder);
