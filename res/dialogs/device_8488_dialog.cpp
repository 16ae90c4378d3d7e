// Template 188: the window of the headset interface 8488.

#include "res/dialogs/device_8488_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k8488MicGroup, L"Microphone Input", 7, 7, 110, 112, S::None},
    {K::CheckBox, k8488Power, L"Electret Power", 16, 22, 90, 10, S::Group},
    {K::Label, k8488GainLabel, L"Gain", 16, 40, 40, 8, S::None},
    {K::RadioButton, k8488GainRadios[0], L"42 dB", 26, 54, 60, 10, S::Group},
    {K::RadioButton, k8488GainRadios[1], L"36 dB", 26, 66, 60, 10, S::None},
    {K::RadioButton, k8488GainRadios[2], L"30 dB", 26, 78, 60, 10, S::None},
    {K::RadioButton, k8488GainRadios[3], L"24 dB", 26, 90, 60, 10, S::None},
    {K::RadioButton, k8488GainRadios[4], L"18 dB", 26, 102, 60, 10, S::None},

    {K::GroupBox, k8488HeadphoneGroup, L"Headphone Output", 124, 7, 251, 113, S::None},
    {K::Label, k8488RouteLabels[0], L"Channel 1 Input Routes to", 131, 22, 100, 8, S::VCenter},
    {K::ComboBox, k8488Routes[0], L"", 234, 20, 134, 12, S::Group},
    {K::Label, k8488RouteLabels[1], L"Channel 2 Input Routes to", 131, 38, 100, 8, S::VCenter},
    {K::ComboBox, k8488Routes[1], L"", 234, 36, 134, 12, S::Group},
    {K::Label, k8488RouteLabels[2], L"Channel 3 Input Routes to", 131, 54, 100, 8, S::VCenter},
    {K::ComboBox, k8488Routes[2], L"", 234, 52, 134, 12, S::Group},
    {K::Label, k8488RouteLabels[3], L"Channel 4 Input Routes to", 131, 70, 100, 8, S::VCenter},
    {K::ComboBox, k8488Routes[3], L"", 234, 68, 134, 12, S::Group},
    {K::GroupBox, k8488SidetoneBox, L"Sidetone", 131, 84, 237, 30, S::None},
    {K::Label, k8488HeadphoneLabels[0], L"Level", 138, 97, 93, 8, S::VCenter},
    {K::ComboBox, k8488Headphone[0], L"", 234, 95, 127, 12, S::Group},

    {K::GroupBox, k8488OutputGroup, L"Microphone Output", 382, 7, 251, 127, S::None},
    {K::Label, k8488OutputLabels[0], L"Channel 1 Status", 389, 22, 100, 8, S::VCenter},
    {K::ComboBox, k8488Output[0], L"", 492, 20, 120, 12, S::Group},
    {K::Label, k8488OutputLabels[1], L"Channel 2 Status", 389, 38, 100, 8, S::VCenter},
    {K::ComboBox, k8488Output[1], L"", 492, 36, 120, 12, S::Group},
    {K::Label, k8488OutputLabels[2], L"Channel 1 Input Level", 389, 54, 100, 8, S::VCenter},
    {K::ComboBox, k8488Output[2], L"", 492, 52, 120, 12, S::Group},
    {K::Label, k8488OutputLabels[3], L"Channel 2 Input Level", 389, 70, 100, 8, S::VCenter},
    {K::ComboBox, k8488Output[3], L"", 492, 68, 120, 12, S::Group},
    {K::Label, k8488OutputLabels[4], L"Channel 3 Input Level", 389, 86, 100, 8, S::VCenter},
    {K::ComboBox, k8488Output[4], L"", 492, 84, 120, 12, S::Group},
    {K::Label, k8488OutputLabels[5], L"Channel 4 Input Level", 389, 102, 100, 8, S::VCenter},
    {K::ComboBox, k8488Output[5], L"", 492, 100, 120, 12, S::Group},
    {K::Label, k8488OutputLabels[6], L"Overall Level", 389, 118, 100, 8, S::VCenter},
    {K::ComboBox, k8488Output[6], L"", 492, 116, 120, 12, S::Group},
    {K::Label, k8488HelpMark, L"?", 618, 54, 8, 8, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice8488Template, L"Dialog", 640, 141, kControls};

}  // namespace

// The output array mixes kinds of rows: indices 0 and 1 are the channel status, 2 to 5 the input
// levels of channels 1 to 4, and 6 the overall level. Channel n's level is thus at index n + 1,
// while its route is at index n - 1 of k8488Routes; for channel 3 these are k8488Output[4] and
// k8488Routes[2].
int registerDevice8488Dialog() {
    // The output frame sets the window's size: 382 + 251 + 7 = 640 wide and 7 + 127 + 7 = 141
    // high. The "Sidetone" frame is nested in "Headphone Output" and ends at 84 + 30 = 114, above
    // the outer bottom at 120. The help mark at 618 stands right of the "Channel 1 Input Level"
    // box, which ends at 492 + 120 = 612, and must move with that row.
    registerDialogTemplate(kTemplate);
    // The result tells the caller which template to use, not whether this call was the one that
    // added it.
    return kDevice8488Template;
}
