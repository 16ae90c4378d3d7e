/*
 * Turns the devices of a Dante browse tree into list rows and works out how a shown list becomes a
 * new one. The tree is first copied into plain records, which are then accepted or dropped by
 * advert type, manufacturer and catalogue model. Accepted rows can be filtered and compared with
 * the shown ones, where the device name decides which rows belong together and the full comparison
 * decides whether one changed. The functions keep no state between calls.
 */
#include "app/device_rows.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <unordered_map>

#include "dante/browse/db_browse_tree.h"
#include "dante/runtime/aud_id64.h"
#include "models/catalog.h"
#include "platform/text_encoding.h"

namespace {

// The manufacturer ids whose devices the program controls: the maker's own and three
// partner firms'. Compared exactly.
constexpr std::array<std::string_view, 4> kAcceptedManufacturers = {
    "Harbrook",
    "Quorvant",
    "pelvaro",
    "Brightel",
};
// Must also stand in the accepted list, because listedIdentity drops unlisted manufacturers before
// it sets isVirtual.
constexpr std::string_view kVirtualManufacturer = "Brightel";

constexpr std::uint32_t kMediaAdvert = 1;
constexpr std::uint32_t kConMonAdvert = 4;

// The model number of the first catalogue row whose model id equals the text.
std::wstring modelNumberOfModelId(std::wstring text) {
    // A text without a catalogue row comes back unchanged, so an id that already holds a model
    // number can still be found by listedIdentity's second lookup.
    const int row = findCatalogIndexByModelId(text);
    return row == kNoCatalogIndex ? text : std::wstring(g_deviceCatalog[row].modelNumber);
}

}  // namespace

std::vector<BrowseDeviceInfo> browseDevicesOf(const db_browse_tree* tree) {
    std::vector<BrowseDeviceInfo> devices;
    const std::uint32_t count = db_browse_tree_get_device_count(tree);
    devices.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const db_browse_device* device = db_browse_tree_get_device(tree, i);
        // A skipped device makes the result shorter than the count, so positions in it need not
        // match tree indexes.
        if (device == nullptr) continue;
        BrowseDeviceInfo info;
        info.name = db_browse_device_get_name(device);
        info.defaultName = db_browse_device_get_default_name(device);
        info.types = db_browse_device_get_types(device);
        // One buffer serves both ids in turn. An absent id leaves its text empty, and an empty
        // manufacturer text is later refused.
        char text[AUD_ID64_TEXT_SIZE] = {};
        if (const aud_id64* id = db_browse_device_get_manufacturer_id(device))
            info.manufacturerText = aud_id64_to_text(id, text);
        if (const aud_id64* id = db_browse_device_get_model_id(device))
            info.modelIdText = aud_id64_to_text(id, text);
        devices.push_back(std::move(info));
    }
    return devices;
}

std::wstring upperCase(std::wstring_view text) {
    std::wstring upper(text);
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return upper;
}

// An id starting with 1 to 9 is taken whole. Otherwise the first character is dropped whatever it
// is, then the zeros after it: "00000123" gives "123". The search for a character other than zero
// stops after the 18th; if none is found, as with "0", the result is empty.
std::wstring modelTextOfId(std::string_view idText) {
    if (idText.empty()) return {};
    if (idText[0] >= '1' && idText[0] <= '9') return fromUtf8(idText);
    const std::size_t end = std::min<std::size_t>(idText.size(), 18);
    for (std::size_t i = 1; i < end; ++i) {
        if (idText[i] != '0') return fromUtf8(idText.substr(i));
    }
    return {};
}

// Gives no row unless the device has one of the two advert bits, an accepted manufacturer and a
// model in the catalogue.
std::optional<DeviceIdentity> listedIdentity(const BrowseDeviceInfo& device) {
    if ((device.types & (kMediaAdvert | kConMonAdvert)) == 0) return std::nullopt;
    if (std::ranges::find(kAcceptedManufacturers, device.manufacturerText) ==
        kAcceptedManufacturers.end()) {
        return std::nullopt;
    }
    DeviceIdentity identity;
    identity.manufacturer = fromUtf8(device.manufacturerText);
    identity.deviceName = fromUtf8(device.name);
    identity.defaultName = fromUtf8(device.defaultName);
    identity.isVirtual = device.manufacturerText == kVirtualManufacturer;
    identity.reachable = true;
    std::wstring model;
    // The order matters: padding goes first so that the id can match the catalogue, and
    // upper-casing comes last, on the model number used for the final lookup.
    if (!device.modelIdText.empty())
        model = upperCase(modelNumberOfModelId(modelTextOfId(device.modelIdText)));
    const DeviceCatalogEntry* row = findCatalogEntry(model);
    if (row == nullptr) return std::nullopt;
    identity.modelNumber = model;
    identity.productName = (row->options & OptionProductName) != 0 ? model : L"Model " + model;
    return identity;
}

std::wstring productTypeText(const DeviceIdentity& identity) {
    std::wstring text = identity.productName + L" ";
    if (const DeviceCatalogEntry* row = findCatalogEntry(identity.modelNumber)) {
        text += row->productType;
    }
    return text;
}

// The filter must already be upper case, since only the device name is converted here; a
// lower-case letter in it would not match. It may occur anywhere in the name: "MIC" finds
// "Stage-mic-2".
bool passesFilter(const DeviceIdentity& identity, KindFilter kind, std::wstring_view upperFilter) {
    const bool httpApi = isHttpApiModel(identity.modelNumber);
    const bool kindPasses = kind == KindFilter::Dante     ? !httpApi
                            : kind == KindFilter::HttpApi ? httpApi
                                                          : true;
    if (!kindPasses) return false;
    return upperFilter.empty() ||
           upperCase(identity.deviceName).find(upperFilter) != std::wstring::npos;
}

// rowEdits relies on this to tell Keep from Update, so a change in a field not compared here would
// leave the row as it was.
bool sameIdentity(const DeviceIdentity& a, const DeviceIdentity& b) {
    return a.manufacturer == b.manufacturer && a.deviceName == b.deviceName &&
           a.defaultName == b.defaultName && a.modelNumber == b.modelNumber &&
           a.productName == b.productName && a.isVirtual == b.isVirtual &&
           a.reachable == b.reachable;
}

bool sameRows(const std::vector<DeviceIdentity>& a, const std::vector<DeviceIdentity>& b) {
    return std::ranges::equal(a, b, sameIdentity);
}

// The edits are meant to be applied in order, walking down the list. Keep, Update and Insert carry
// the index in the wanted rows; Remove concerns the next old row not yet handled, and its 0 is no
// index. Shown A, B, C and wanted B, D, C give Remove, Keep 0, Insert 1, Keep 2. A moved row is
// inserted anew and its old one removed: A, B to B, A gives Insert 0, Keep 1, Remove.
std::vector<RowEdit> rowEdits(const std::vector<DeviceIdentity>& shown,
                              const std::vector<DeviceIdentity>& wanted) {
    // How often each device name still comes in the wanted rows not yet placed: a shown row
    // whose name does not is removed; one whose name does waits while rows are inserted
    // before it.
    std::unordered_map<std::wstring_view, std::size_t> ahead;
    ahead.reserve(wanted.size());
    for (const DeviceIdentity& row : wanted)
        ++ahead[row.deviceName];
    std::vector<RowEdit> edits;
    edits.reserve(std::max(shown.size(), wanted.size()));
    std::size_t old = 0;
    for (std::size_t next = 0; next < wanted.size(); ++next) {
        const DeviceIdentity& row = wanted[next];
        for (; old < shown.size() && shown[old].deviceName != row.deviceName &&
               !ahead.contains(shown[old].deviceName);
             ++old) {
            edits.push_back({RowStep::Remove, 0});
        }
        if (old < shown.size() && shown[old].deviceName == row.deviceName) {
            edits.push_back(
                {sameIdentity(shown[old], row) ? RowStep::Keep : RowStep::Update, next});
            ++old;
        } else {
            edits.push_back({RowStep::Insert, next});
        }
        // Counting down only after placement keeps a name that is wanted twice in the map until
        // its second row is placed. The find cannot miss, as each wanted row was counted once
        // above.
        if (const auto left = ahead.find(row.deviceName); --left->second == 0) ahead.erase(left);
    }
    // Old rows still left here had been waiting for a name that was placed by an insert, or lie
    // beyond the last wanted row.
    for (; old < shown.size(); ++old)
        edits.push_back({RowStep::Remove, 0});
    return edits;
}
