/*
 * Describes each beltpack window as data: a constructor registers its dialog resource and passes
 * the base class a ComboWindowSpec naming the combo-box groups, radio groups, check boxes and
 * strip controls. A spec function fills in just the parts its device has and leaves the other
 * fields at their defaults. Four of the devices have a power check box with gain radio buttons and
 * build their spec through one helper; the other two carry a minimum-level radio group instead.
 * DeviceDlg774A alone adds behaviour, a firmware check that can start one more request.
 */
#include "ui/models/device_dlg_beltpacks.h"

#include "res/dialogs/device_757a_dialog.h"
#include "res/dialogs/device_75xa_dialog.h"
#include "res/dialogs/device_774a_dialog.h"
#include "res/dialogs/device_77xa_dialog.h"
#include "res/dialogs/device_8515_dialog.h"
#include "res/dialogs/device_8519_dialog.h"
#include "settings/device_info_settings.h"
#include "ui/models/announcer_console.h"

namespace {

// Names the same two parts that stripWithGroups supplies ids for, so a flag added here needs its
// id there as well.
constexpr int kBeltpackStripLayout = kStripGainRadio | kStripPowerCheck;
constexpr FirmwareVersion kCapabilitiesFirmware774A{1, 4, 0};

ComboWindowSpec spec757A() {
    ComboWindowSpec spec;
    spec.groups = {
        {SettingsListType::Headphone, k757AHeadphone, k757AHeadphoneLabels, k757AHeadphoneGroup}};
    // The minimum level belongs to the headphone list too, but it is found by its setting id and
    // shown as radio buttons, so it is kept out of the combo-box group.
    spec.radios = {{SettingsListType::Headphone, kMinimumLevelSettingId, k757AMinimumLevel,
                    k757AMinimumLevelGroup}};
    return spec;
}

ComboWindowSpec spec75XA() {
    ComboWindowSpec spec;
    spec.groups = {
        {SettingsListType::Headphone, k75XAHeadphone, k75XAHeadphoneLabels, k75XAHeadphoneGroup}};
    spec.radios = {{SettingsListType::Headphone, kMinimumLevelSettingId, k75XAMinimumLevel,
                    k75XAMinimumLevelGroup}};
    return spec;
}

// A strip with a power check box and gain radio buttons, and groups.
template <std::size_t N>
ComboWindowSpec stripWithGroups(int power, const int (&gainRadios)[N],
                                std::vector<ComboGroupSpec> groups) {
    ComboWindowSpec spec;
    spec.stripFlags = kBeltpackStripLayout;
    // N is deduced from the array, so the devices may differ in their number of gain buttons.
    spec.stripIds = radioStripIds(power, gainRadios);
    spec.groups = std::move(groups);
    return spec;
}

ComboWindowSpec spec77XA() {
    return stripWithGroups(
        k77XAPower, k77XAGainRadios,
        {{SettingsListType::Headphone, k77XAHeadphone, k77XAHeadphoneLabels, k77XAHeadphoneGroup},
         {SettingsListType::Buttons, k77XAButtons, k77XAButtonLabels, k77XAButtonGroup}});
}

ComboWindowSpec spec774A() {
    // The headphone and system groups pass IDC_STATIC where the button group passes the id of its
    // frame.
    return stripWithGroups(
        k774APower, k774AGainRadios,
        {{SettingsListType::Headphone, k774AHeadphone, k774AHeadphoneLabels, IDC_STATIC},
         {SettingsListType::Buttons, k774AButtons, k774AButtonLabels, k774AButtonGroup},
         {SettingsListType::System, k774ASystem, k774ASystemLabels, IDC_STATIC}});
}

// "Aux Power" is row 1 of the system list.
constexpr int kAuxPowerRow = 1;

ComboWindowSpec spec8519() {
    ComboWindowSpec spec = stripWithGroups(
        k8519Power, k8519GainRadios,
        {{SettingsListType::Headphone, k8519Headphone, k8519HeadphoneLabels, k8519HeadphoneGroup},
         {SettingsListType::Buttons, k8519Buttons, k8519ButtonLabels, k8519ButtonGroup},
         {SettingsListType::System, k8519System, k8519SystemLabels, k8519SystemGroup}});
    // Set after the helper returns, because the helper fills only the strip and the groups.
    spec.checks = {{SettingsListType::System, kAuxPowerRow, k8519AuxPower}};
    return spec;
}

ComboWindowSpec spec8515() {
    ComboWindowSpec spec = stripWithGroups(
        k8515Power, k8515GainRadios,
        {{SettingsListType::Headphone, k8515Headphone, k8515HeadphoneLabels, k8515HeadphoneGroup},
         {SettingsListType::Buttons, k8515Buttons, k8515ButtonLabels, k8515ButtonGroup},
         {SettingsListType::System, k8515System, k8515SystemLabels, k8515SystemGroup}});
    spec.checks = {{SettingsListType::System, kAuxPowerRow, k8515AuxPower}};
    return spec;
}

}  // namespace

DeviceDlg757A::DeviceDlg757A(QWidget* parent)
    : ComboGroupWindow(registerDevice757ADialog(), spec757A(), parent) {}

DeviceDlg75XA::DeviceDlg75XA(QWidget* parent)
    : ComboGroupWindow(registerDevice75XADialog(), spec75XA(), parent) {}

DeviceDlg77XA::DeviceDlg77XA(QWidget* parent)
    : ComboGroupWindow(registerDevice77XADialog(), spec77XA(), parent) {}

DeviceDlg774A::DeviceDlg774A(QWidget* parent)
    : ComboGroupWindow(registerDevice774ADialog(), spec774A(), parent) {}

bool DeviceDlg774A::onVersionInfo() {
    // The comparison is strict, so firmware 1.4.0 itself goes on to the request.
    if (device->getFirmwareVersion().version < kCapabilitiesFirmware774A) return false;
    requestDeviceInfo(DeviceInfoCapabilities);
    return true;
}

DeviceDlg8519::DeviceDlg8519(QWidget* parent)
    : ComboGroupWindow(registerDevice8519Dialog(), spec8519(), parent) {}

DeviceDlg8515::DeviceDlg8515(QWidget* parent)
    : ComboGroupWindow(registerDevice8515Dialog(), spec8515(), parent) {}
