#pragma once

// The firmware-dependent option variants of a model: operations that give one or more settings
// the option set of an older firmware generation (variant 1) or put back the options of the
// parameter tables (variant 2). The device windows call them with variant 1 once they know the
// device's firmware is older than a feature's threshold, then reload the affected controls.

#include <cstdint>
#include <span>
#include <string_view>

#include "settings/setting_record.h"

class HarbrookDevice;
class HBSettingsList;

// Implemented beside HarbrookDevice by the model classes that have option variants:
//   class M61X : public HarbrookDevice, public FirmwareOptionVariants
// Each operation takes the variant number; any variant other than 1 and 2, a missing list and
// an absent setting change nothing. The answer is true when an option set (count, values,
// labels or display name) changed, false when nothing did. The base operations change nothing.
class FirmwareOptionVariants {
public:
    virtual ~FirmwareOptionVariants() = default;

    virtual bool applyFirmwareOptions1(int variant);
    virtual bool applyFirmwareOptions2(int variant);
    virtual bool applyFirmwareOptions3(int variant);
    virtual bool applyFirmwareOptions4(int variant);
    virtual bool applyFirmwareOptions5(int variant);
};

// Operation `number` (1 to 5) of a device's option variants, with a variant. False, with
// nothing changed, for a model without option variants and a number outside 1 to 5.
bool applyFirmwareOptions(HarbrookDevice& device, int number, int variant);

// The option swaps of the variants. Each gives setting `id` of a list the option set of one
// variant in one list call, so a reader on another thread sees either the old set or the new
// one, never values of one variant with labels of the other; the current value always stays.
// Each answers true when the count, the values, the labels (compared by text) or the display
// name differ from before, and false, changing nothing, for a null list, an absent setting or
// nothing to change. Arrays are constant data that outlive the list; labels, when given, hold
// one text per option value.

// The option values (setOptionValues): the option labels stay; the display-name override is
// replaced only by a label that is not empty.
bool swapOptionValues(HBSettingsList* list, int id, std::span<const std::int32_t> values,
                      std::wstring_view label = {});

// The option values and labels (setOptions); labels null: the list class gives the texts. The
// display-name override stays.
bool swapOptions(HBSettingsList* list, int id, std::span<const std::int32_t> values,
                 OptionLabels labels);

// The option values, labels and display-name override (setOptionsAndLabel); labels null: the
// list class gives the texts.
bool swapOptionsAndLabel(HBSettingsList* list, int id, std::span<const std::int32_t> values,
                         std::wstring_view label, OptionLabels labels);

// The option labels alone (setOptionLabels): one text per option the setting has; the values,
// their count and the display-name override stay.
bool swapOptionLabels(HBSettingsList* list, int id, OptionLabels labels);
