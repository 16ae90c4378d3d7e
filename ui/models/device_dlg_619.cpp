/*
 * Describes two windows as ComboWindowSpec values, which the constructors hand to
 * ComboGroupWindow. Each spec pairs setting lists with control and label ids and adds the line
 * input as a second strip. The 619 then registers a rule that disables level boxes by the chosen
 * control option, while the 619A disables one routing box in bindMore.
 */
#include "ui/models/device_dlg_619.h"

#include <algorithm>

#include "res/dialogs/device_619_dialog.h"
#include "res/dialogs/device_619a_dialog.h"
#include "ui/models/flat_window.h"

namespace {

// The group index follows the order of spec.groups in spec619, where the headphone group comes
// first. The next three constants are rows inside that group, so reordering either one breaks
// applyControlsRule.
constexpr std::size_t kHeadphoneGroup = 0;
constexpr std::size_t kControls = 1;
constexpr std::size_t kSidetoneLevel = 3;
constexpr std::size_t kChannels34Level = 4;

// The options of "Controls (A/B/C)" under which a potentiometer sets the level itself.
constexpr int kSidetoneOnPot[] = {0, 1, 5, 8};
// Option 1 is in both lists and disables both level boxes; option 3 is in neither and leaves both
// usable.
constexpr int kChannels34OnPot[] = {1, 2, 4, 7};

constexpr std::size_t kSidetoneSource = 2;  // row of "Sidetone Source" in the 619A's routing

// The stereo line input: the strip of mic-pre channel 1, its gain a combo box.
void addLineInput(ComboWindowSpec& spec, int gainCombo) {
    spec.secondStripFlags = kStripGainCombo;
    spec.secondStripIds.gain = gainCombo;
}

ComboWindowSpec spec619() {
    ComboWindowSpec spec;
    spec.stripFlags = kStripGainRadio | kStripPowerCheck;
    spec.stripIds = radioStripIds(k619Power, k619GainRadios);
    spec.groups = {
        {SettingsListType::Headphone, k619Headphone, k619HeadphoneLabels, k619HeadphoneGroup},
        {SettingsListType::Buttons, k619Buttons, k619ButtonLabels, k619ButtonGroup},
        {SettingsListType::System, k619System, k619SystemLabels, k619SystemGroup},
    };
    addLineInput(spec, k619LineGain);
    return spec;
}

ComboWindowSpec spec619A() {
    ComboWindowSpec spec;
    spec.stripFlags = kStripGainRadio | kStripPowerCheck;
    spec.stripIds = radioStripIds(k619APower, k619AGainRadios);
    spec.groups = {
        {SettingsListType::Headphone, k619AHeadphone, k619AHeadphoneLabels, k619AHeadphoneGroup},
        {SettingsListType::Buttons, k619AButtons, k619AButtonLabels, k619AButtonGroup},
        {SettingsListType::System, k619ASystem, k619ASystemLabels, k619ASystemGroup},
        {SettingsListType::DeviceSpecific, k619ARouting, k619ARoutingLabels, IDC_STATIC},
    };
    addLineInput(spec, k619ALineGain);
    return spec;
}

template <std::size_t N>
bool contains(const int (&values)[N], int value) {
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

}  // namespace

DeviceDlg619::DeviceDlg619(QWidget* parent)
    : ComboGroupWindow(registerDevice619Dialog(), spec619(), parent) {
    table.rule(SettingsListType::Headphone, [this] { applyControlsRule(); },
               {k619Headphone[kControls]});
}

// Option 0 disables the sidetone level and enables channels 3 and 4; option 2 does the reverse. An
// index found in neither list enables both.
void DeviceDlg619::applyControlsRule() {
    std::span<DialogComboBox> headphone = group(kHeadphoneGroup);
    const int controls = headphone[kControls].optionIndex;
    const auto apply = [](DialogComboBox& level, bool onPot) {
        // Hidden is a value of the same state, so setting Enabled or Disabled here would overwrite
        // it.
        if (level.state() == ControlState::Hidden) return;
        level.setState(onPot ? ControlState::Disabled : ControlState::Enabled);
    };
    apply(headphone[kSidetoneLevel], contains(kSidetoneOnPot, controls));
    apply(headphone[kChannels34Level], contains(kChannels34OnPot, controls));
}

DeviceDlg619A::DeviceDlg619A(QWidget* parent)
    : ComboGroupWindow(registerDevice619ADialog(), spec619A(), parent) {}

void DeviceDlg619A::bindMore() {
    enableItem(k619ARouting[kSidetoneSource], false);
}
