#include "models/firmware_options.h"

#include <algorithm>

#include "settings/harbrook_device.h"
#include "settings/settings_list.h"

bool FirmwareOptionVariants::applyFirmwareOptions1(int) {
    return false;
}
bool FirmwareOptionVariants::applyFirmwareOptions2(int) {
    return false;
}
bool FirmwareOptionVariants::applyFirmwareOptions3(int) {
    return false;
}
bool FirmwareOptionVariants::applyFirmwareOptions4(int) {
    return false;
}
bool FirmwareOptionVariants::applyFirmwareOptions5(int) {
    return false;
}

bool applyFirmwareOptions(HarbrookDevice& device, int number, int variant) {
    auto* variants = dynamic_cast<FirmwareOptionVariants*>(&device);
    if (variants == nullptr) return false;
    switch (number) {
        case 1:
            return variants->applyFirmwareOptions1(variant);
        case 2:
            return variants->applyFirmwareOptions2(variant);
        case 3:
            return variants->applyFirmwareOptions3(variant);
        case 4:
            return variants->applyFirmwareOptions4(variant);
        case 5:
            return variants->applyFirmwareOptions5(variant);
        default:
            return false;
    }
}

bool swapOptionValues(HBSettingsList* list, int id, std::span<const std::int32_t> values,
                      std::wstring_view label) {
    if (list == nullptr) return false;
    const auto record = list->getRecordAt(list->findIndex(id));
    if (!record) return false;
    const int count = static_cast<int>(values.size());
    const bool sameValues =
        record->optionCount == count &&
        (count == 0 || (record->optionValues != nullptr &&
                        std::equal(values.begin(), values.end(), record->optionValues)));
    const bool sameLabel = label.empty() || record->label == label;
    if (sameValues && sameLabel) return false;
    list->setOptionValues(id, values.data(), count, label);
    return true;
}
