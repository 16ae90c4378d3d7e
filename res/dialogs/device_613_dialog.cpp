// Template 134: the window of the announcer's consoles 613, 618, 612 and 615.

#include "res/dialogs/device_613_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k613MicGroup, L"Microphone Input", 7, 7, 110, 106, S::None},
    {K::CheckBox, k613Phantom, L"P48 Phantom", 16, 22, 90, 10, S::Group},
    {K::CheckBox, k613Filter, L"HPF", 16, 36, 90, 10, S::Group},
    {K::RadioButton, k613GainRadios[0], L"59 dB", 26, 56, 60, 10, S::Group},
    {K::RadioButton, k613GainRadios[1], L"52 dB", 26, 68, 60, 10, S::None},
    {K::RadioButton, k613GainRadios[2], L"43 dB", 26, 80, 60, 10, S::None},
    {K::RadioButton, k613GainRadios[3], L"35 dB", 26, 92, 60, 10, S::None},

    {K::GroupBox, k613HeadphoneFrame, L"Headphone Output", 124, 7, 289, 106, S::None},
    {K::Label, k613RoutingLabel, L"Audio Sources and Routing", 131, 22, 100, 8, S::VCenter},
    {K::ComboBox, k613Routing, L"", 234, 20, 160, 12, S::Group},
    {K::Label, k613HelpMark, L"?", 400, 22, 8, 8, S::None},
    {K::Label, k613SidetoneLabel, L"Sidetone", 131, 40, 100, 8, S::VCenter},
    {K::ComboBox, k613Sidetone, L"", 234, 38, 160, 12, S::Group},
    {K::GroupBox, k613GainRangeGroup, L"Gain Range", 131, 58, 134, 48, S::None},
    {K::RadioButton, k613GainRange[0], L"Low", 140, 72, 60, 10, S::Group},
    {K::RadioButton, k613GainRange[1], L"High", 140, 88, 60, 10, S::None},
    {K::GroupBox, k613MinimumLevelGroup, L"Minimum Level", 272, 58, 134, 48, S::None},
    {K::RadioButton, k613MinimumLevel[0], L"Full Mute", 281, 72, 70, 10, S::Group},
    {K::RadioButton, k613MinimumLevel[1], L"-40 dB", 281, 88, 70, 10, S::None},

    {K::GroupBox, k613ButtonGroup, L"Button Operation", 7, 120, 180, 82, S::None},
    {K::Label, k613ButtonLabels[0], L"Mic On/Off", 14, 136, 60, 8, S::VCenter},
    {K::ComboBox, k613Buttons[0], L"", 78, 134, 102, 12, S::Group},
    {K::Label, k613ButtonLabels[1], L"Talkback 1", 14, 152, 60, 8, S::VCenter},
    {K::ComboBox, k613Buttons[1], L"", 78, 150, 102, 12, S::Group},
    {K::Label, k613ButtonLabels[2], L"Talkback 2", 14, 168, 60, 8, S::VCenter},
    {K::ComboBox, k613Buttons[2], L"", 78, 166, 102, 12, S::Group},
    {K::Label, k613ButtonLabels[3], L"Talkback 3", 14, 184, 60, 8, S::VCenter},
    {K::ComboBox, k613Buttons[3], L"", 78, 182, 102, 12, S::Group},

    {K::GroupBox, k613SystemGroup, L"System", 194, 120, 219, 82, S::None},
    {K::Label, IDC_STATIC, L"Operating Mode", 201, 136, 100, 8, S::VCenter},
    {K::ComboBox, k613System[0], L"", 304, 134, 102, 12, S::Group},
    {K::Label, k613SystemLabels[1], L"Remote Control Input 1", 201, 152, 100, 8, S::VCenter},
    {K::ComboBox, k613System[1], L"", 304, 150, 102, 12, S::Group},
    {K::Label, k613SystemLabels[2], L"Remote Control Input 2", 201, 168, 100, 8, S::VCenter},
    {K::ComboBox, k613System[2], L"", 304, 166, 102, 12, S::Group},
    {K::Label, k613SystemLabels[3], L"Button Backlight Intensity", 201, 184, 100, 8, S::VCenter},
    {K::ComboBox, k613System[3], L"", 304, 182, 102, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice613Template, L"Dialog", 420, 209, kControls};

}  // namespace

// Ids do not follow the order on screen, so take a control from the header's arrays by index and
// never compute it from its neighbour: "Full Mute" is 1110 but "-40 dB" below it is 1109, and the
// third button row is 1210, between 1103 and 1105. The "Operating Mode" label is IDC_STATIC, and
// k613SystemLabels[0] holds -1 in its place, so code that walks the system labels by row finds no
// id of its own at row 0.
int registerDevice613Dialog() {
    // In the two lower groups rows are 16 units apart and a combo box sits 2 above its label: 134
    // and 136, then 150 and 152. Four rows make a group 18 + 4 * 16 = 82 high, and 120 + 82 + 7
    // gives the template's height of 209, so a fifth row adds 16 to both.
    registerDialogTemplate(kTemplate);
    // Callers need this id along with a control id, because template 194 reuses many of the same
    // numbers: 1115 is the "35 dB" button here and "42 dB" there.
    return kDevice613Template;
}
