#pragma once

// The rows of the device list: which devices of the Dante browse are listed and how, and
// which listed rows a filter shows. Pure functions on plain records (no widgets, no library
// calls), so the rules are testable on their own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/device_identity.h"

// What the list reads of one device of the browse tree, copied on the worker.
struct BrowseDeviceInfo {
    std::string name;              // Dante device name
    std::string defaultName;       // first label of the advertised host name
    std::uint32_t types = 0;       // advert kind bits (1 media, 4 ConMon, ...)
    std::string manufacturerText;  // aud_id64_to_text of the manufacturer id; empty: none
    std::string modelIdText;       // aud_id64_to_text of the model id; empty: none
};

struct db_browse_tree;

// The devices of a browse tree, in tree order. The tree belongs to the worker: call this on
// the worker or with the worker paused. An empty list for no tree.
std::vector<BrowseDeviceInfo> browseDevicesOf(const db_browse_tree* tree);

// Device-kind filters of the Devices menu.
enum class KindFilter : int { All = 0, Dante = 1, HttpApi = 2 };

// The model text of a model id's text form: the whole text when it starts with a digit other
// than '0'; else from the first character at positions 1 to 17 that is not '0' (drops the '_'
// of the hexadecimal form and the leading zeros); empty for a text of only zeros.
std::wstring modelTextOfId(std::string_view idText);

// The row of a browse device, or none when it is not listed: it needs a media or ConMon
// advert, one of the accepted manufacturers and a model of the catalogue. A model id equal
// to a catalogue row's model id lists under that row's model number; "Brightel" devices are
// listed as virtual.
std::optional<DeviceIdentity> listedIdentity(const BrowseDeviceInfo& device);

// The third column: the product name, a blank and the catalogue row's product type (only the
// product name and the blank without a row).
std::wstring productTypeText(const DeviceIdentity& identity);

// Whether a row passes the kind filter and the name filter (already upper-cased; empty passes
// every name).
bool passesFilter(const DeviceIdentity& identity, KindFilter kind, std::wstring_view upperFilter);

std::wstring upperCase(std::wstring_view text);

// Whether two rows are the same in every field of their identity.
bool sameIdentity(const DeviceIdentity& a, const DeviceIdentity& b);

// Whether two lists hold the same rows in the same order (every field of each identity).
bool sameRows(const std::vector<DeviceIdentity>& a, const std::vector<DeviceIdentity>& b);

// One step of turning the shown rows into the wanted ones in place. The steps work through the
// list from its top: each acts on the row at the current position, which starts at 0. Keep
// leaves it and moves on; Update rewrites it as wanted[row] (the same device name, other
// fields changed) and moves on; Remove deletes it; Insert puts wanted[row] before it and moves
// on past the new row.
enum class RowStep { Keep, Update, Remove, Insert };
struct RowEdit {
    RowStep step;
    std::size_t row;  // Keep, Update, Insert: the index in the wanted list
};

// The steps that turn `shown` into `wanted`, keeping every row whose device is in both at the
// same place relative to the others: an unchanged row is kept, a row whose device changed only
// in other fields is updated, a device that moved is removed and inserted at its new place.
std::vector<RowEdit> rowEdits(const std::vector<DeviceIdentity>& shown,
                              const std::vector<DeviceIdentity>& wanted);
