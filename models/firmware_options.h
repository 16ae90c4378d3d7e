#pragma once

// The firmware-dependent option variants of a model: operations that give one or more settings
// the option set of an older firmware generation (variant 1) or put back the options of the
// parameter tables (variant 2). The device windows call them with variant 1 once they know the
// device's firmware is older than a feature's threshold, then reload the affected controls.

#include <cstdint>
#include <span>
#include <string_view>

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

// Gives setting `id` of a list the option values `values` (setOptionValues: the option labels
// and the current value stay; the display-name override is replaced only by a label that is
// not empty). True when the count, the values or the display-name override differ from
// before; false for a null list, an absent setting or nothing to change.
bool swapOptionValues(HBSettingsList* list, int id, std::span<const std::int32_t> values,
                      std::wstring_view label = {});
