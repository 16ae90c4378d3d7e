/*
 * Applies a model's numbered firmware option variants and swaps the options or labels of single
 * settings records. Each swap finds the record by id, compares it with what is wanted and calls
 * the list's setter only on a difference. Its result therefore tells whether anything was changed.
 */
#include "models/firmware_options.h"

#include <algorithm>
#include <cwchar>

#include "settings/harbrook_device.h"
#include "settings/settings_list.h"

// This body and the four after it ignore the variant and report that nothing was changed.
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

// The number picks one of the five methods and the variant is handed on unchanged. A device
// without FirmwareOptionVariants, or a number outside 1 to 5, gives false.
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

namespace {

// Whether the record's option values are `values`, count included.
bool sameValues(const SettingRecord& record, std::span<const std::int32_t> values) {
    // Counts are compared first, so std::equal never reads past the shorter array; order matters,
    // so 1, 2 differs from 2, 1.
    const int count = static_cast<int>(values.size());
    return record.optionCount == count &&
           (count == 0 || (record.optionValues != nullptr &&
                           std::equal(values.begin(), values.end(), record.optionValues)));
}

// Whether two label arrays of `count` texts hold the same texts (both null: no labels).
bool sameLabels(OptionLabels a, OptionLabels b, int count) {
    // The same array counts as unchanged without a look at its texts, so labels edited in place go
    // unnoticed.
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return std::equal(a, a + count, b, [](const wchar_t* x, const wchar_t* y) {
        return x == y || (x != nullptr && y != nullptr && std::wcscmp(x, y) == 0);
    });
}

}  // namespace

bool swapOptionValues(HBSettingsList* list, int id, std::span<const std::int32_t> values,
                      std::wstring_view label) {
    if (list == nullptr) return false;
    const auto record = list->getRecordAt(list->findIndex(id));
    if (!record) return false;
    // An empty label here means that the label is not compared.
    if (sameValues(*record, values) && (label.empty() || record->label == label)) return false;
    list->setOptionValues(id, values.data(), static_cast<int>(values.size()), label);
    return true;
}

bool swapOptions(HBSettingsList* list, int id, std::span<const std::int32_t> values,
                 OptionLabels labels) {
    if (list == nullptr) return false;
    const auto record = list->getRecordAt(list->findIndex(id));
    if (!record) return false;
    const int count = static_cast<int>(values.size());
    // sameValues runs first, so count equals the record's own option count when the labels are
    // compared.
    if (sameValues(*record, values) && sameLabels(record->optionLabels, labels, count))
        return false;
    list->setOptions(id, values.data(), count, labels);
    return true;
}

bool swapOptionsAndLabel(HBSettingsList* list, int id, std::span<const std::int32_t> values,
                         std::wstring_view label, OptionLabels labels) {
    if (list == nullptr) return false;
    const auto record = list->getRecordAt(list->findIndex(id));
    if (!record) return false;
    const int count = static_cast<int>(values.size());
    // Unlike in swapOptionValues, an empty label is compared like any other text.
    if (sameValues(*record, values) && sameLabels(record->optionLabels, labels, count) &&
        record->label == label)
        return false;
    list->setOptionsAndLabel(id, values.data(), count, label, labels);
    return true;
}

bool swapOptionLabels(HBSettingsList* list, int id, OptionLabels labels) {
    if (list == nullptr) return false;
    const auto record = list->getRecordAt(list->findIndex(id));
    // The option count stays as it is, so a non-null labels array needs at least that many
    // entries.
    if (!record || sameLabels(record->optionLabels, labels, record->optionCount)) return false;
    list->setOptionLabels(id, labels);
    return true;
}
