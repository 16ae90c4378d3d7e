// The settings value-text parsers, fed with arbitrary texts as configuration files and typed
// entries bring them: parseText of every settings list of every catalogue model (each list
// class with its own rules: option labels, scales, attenuation, leading integers), the
// attenuation text and the typed firmware version.
//
// Input: bytes 0-1 choose the list (among every list of every model), bytes 2-3 the record
// (its id; an id the list does not hold when past its records), byte 4 bit 0 the sign of an
// attenuation; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "comm/device_lists.h"
#include "models/catalog.h"
#include "models/model_factory.h"
#include "platform/text_encoding.h"
#include "settings/firmware_version.h"
#include "settings/value_text.h"

namespace {

volatile std::size_t sink;

struct Lists {
    std::vector<DevicePtr> devices;
    std::vector<const HBSettingsList*> lists;

    Lists() {
        for (const DeviceCatalogEntry& row : g_deviceCatalog) {
            DevicePtr device =
                createDeviceModel({L"Harbrook", L"dev", L"dev", std::wstring(row.modelNumber),
                                   L"product", false, true});
            if (!device) continue;
            forEachSettingsList(
                *device, static_cast<SettingsListType>(0),
                static_cast<SettingsListType>(static_cast<int>(SettingsListType::NoList) - 1),
                [this](SettingsListType, const SettingsKey&, const HBSettingsList& list) {
                    lists.push_back(&list);
                });
            devices.push_back(std::move(device));
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Lists all;
    if (size < 5 || all.lists.empty()) return 0;
    const HBSettingsList& list = *all.lists[(data[0] | data[1] << 8) % all.lists.size()];
    const int position = data[2] | data[3] << 8;
    const int id = position < list.getCount() ? list.getIdAt(position) : position;
    const std::string_view text(reinterpret_cast<const char*>(data + 5), size - 5);
    sink = sink + static_cast<std::size_t>(list.parseText(id, text));
    sink = sink + static_cast<std::size_t>(parseAttenuation(text, (data[4] & 1) != 0));
    const FirmwareVersion version = parseVersionText(fromUtf8(text));
    sink = sink + version.major + version.minor + version.build;
    return 0;
}
