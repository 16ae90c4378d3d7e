#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "models/device_option.h"

// One row of the model catalogue: what the program knows of one supported model.
struct DeviceCatalogEntry {
    std::wstring_view modelNumber;  // as devices report it and the program shows it
    std::wstring_view modelId;      // Dante model id (hexadecimal text), or empty
    std::wstring_view productType;  // the kind of product, shown beside the model
    std::uint32_t options;          // DeviceOption bits
    std::int32_t windowTemplateId;  // dialog template of the model's device window
};

inline constexpr int kDeviceCatalogSize = 66;

// The catalogue index that stands for "no row". Tables indexed by catalogue index have
// kDeviceCatalogSize rows, so this index must never be used to read one of them.
inline constexpr int kNoCatalogIndex = kDeviceCatalogSize;

// The supported models in their fixed order; a row's position is its catalogue index.
// Built at compile time and never changed, so every thread reads it without a lock.
extern const std::array<DeviceCatalogEntry, kDeviceCatalogSize> g_deviceCatalog;

// Index of the first row whose model number equals modelNumber ignoring letter case;
// kNoCatalogIndex when no row does.
int findCatalogIndex(std::wstring_view modelNumber);

// Index of the first row whose Dante model id equals modelId ignoring letter case;
// kNoCatalogIndex when no row does (an empty id finds none).
int findCatalogIndexByModelId(std::wstring_view modelId);

// The first row findCatalogIndex finds, or null when there is none.
const DeviceCatalogEntry* findCatalogEntry(std::wstring_view modelNumber);

// True when the model has a catalogue row with OptionVenueView.
bool isVenueViewModel(std::wstring_view modelNumber);

// True when the model has a catalogue row with OptionHttpApi.
bool isHttpApiModel(std::wstring_view modelNumber);
