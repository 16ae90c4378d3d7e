/*
 * Ties four groups of combo boxes to four settings lists and hands a change report to the one
 * group it concerns. The spans do not own their combo boxes, so the page that holds them must
 * outlive this struct.
 */
#include "ui/models/station_groups.h"

#include "ui/controls/control_binding.h"
#include "ui/models/flat_window.h"

namespace {

constexpr SettingsKey kFirstList{-1, -1, 0};

}  // namespace

void StationGroups::bind(HBBaseDlg* window, HarbrookDevice* device) const {
    bindControlArray(window, device, micPre, SettingsListType::MicPre, kFirstList);
    bindControlArray(window, device, headphone, SettingsListType::Headphone, {});
    bindControlArray(window, device, system, SettingsListType::System, {});
    bindControlArray(window, device, deviceSpecific, SettingsListType::DeviceSpecific, {});
}

bool StationGroups::refresh(const HarbrookDevice& device, SettingsListType category,
                            const SettingsKey& key) const {
    switch (category) {
        case SettingsListType::MicPre:
            // Only this group is given the key, because it shows one list, index 0, out of
            // several. The result is true even when the key names another mic-pre list.
            refreshControlGroup(micPre, device, category, key);
            return true;
        case SettingsListType::Headphone:
            refreshControlGroup(headphone, device, category);
            return true;
        case SettingsListType::System:
            refreshControlGroup(system, device, category);
            return true;
        case SettingsListType::DeviceSpecific:
            refreshControlGroup(deviceSpecific, device, category);
            return true;
        default:
            return false;
    }
}
