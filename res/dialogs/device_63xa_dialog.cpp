// Template 209: the window of the announcer's consoles 638A, 632A and 635A.

#include "res/dialogs/device_63xa_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k63xAMicGroup, L"Microphone Input", 7, 7, 110, 106, S::None},
    {K::CheckBox, k63xAPhantom, L"P48 Phantom", 16, 22, 90, 10, S::Group},
    {K::Slider, k63xAGainSlider, L"", 50, 36, 20, 52, S::Vertical},
    {K::Edit, k63xAGainText, L"", 16, 94, 44, 12, S::ReadOnly},
    {K::PushButton, k63xAGainUp, L"+", 66, 94, 18, 12, S::None},
    {K::PushButton, k63xAGainDown, L"\u2013", 88, 94, 18, 12, S::None},

    {K::GroupBox, k63xAHeadphoneGroup, L"Headphone Output", 124, 7, 289, 106, S::None},
    {K::Label, k63xAHeadphoneLabels[0], L"Audio Sources and Routing", 131, 22, 100, 8, S::VCenter},
    {K::ComboBox, k63xAHeadphone[0], L"", 234, 20, 160, 12, S::Group},
    {K::Label, k63xAHelpMark, L"?", 400, 22, 8, 8, S::None},
    {K::Label, k63xAHeadphoneLabels[1], L"Sidetone", 131, 40, 100, 8, S::VCenter},
    {K::ComboBox, k63xAHeadphone[1], L"", 234, 38, 160, 12, S::Group},
    {K::GroupBox, k63xAGainRangeGroup, L"Gain Range", 131, 58, 134, 48, S::None},
    {K::RadioButton, k63xAGainRange[0], L"Low", 140, 72, 60, 10, S::Group},
    {K::RadioButton, k63xAGainRange[1], L"High", 140, 88, 60, 10, S::None},
    {K::GroupBox, k63xAMinimumLevelGroup, L"Minimum Level", 272, 58, 134, 48, S::None},
    {K::RadioButton, k63xAMinimumLevel[0], L"Full Mute", 281, 72, 70, 10, S::Group},
    {K::RadioButton, k63xAMinimumLevel[1], L"-40 dB", 281, 88, 70, 10, S::None},

    {K::GroupBox, k63xAButtonGroup, L"Button Operation", 7, 120, 180, 98, S::None},
    {K::Label, k63xAButtonLabels[0], L"Mic On/Off", 14, 136, 60, 8, S::VCenter},
    {K::ComboBox, k63xAButtons[0], L"", 78, 134, 102, 12, S::Group},
    {K::Label, k63xAButtonLabels[1], L"Talkback 1", 14, 152, 60, 8, S::VCenter},
    {K::ComboBox, k63xAButtons[1], L"", 78, 150, 102, 12, S::Group},
    {K::Label, k63xAButtonLabels[2], L"Talkback 2", 14, 168, 60, 8, S::VCenter},
    {K::ComboBox, k63xAButtons[2], L"", 78, 166, 102, 12, S::Group},
    {K::Label, k63xAButtonLabels[3], L"Talkback 3", 14, 184, 60, 8, S::VCenter},
    {K::ComboBox, k63xAButtons[3], L"", 78, 182, 102, 12, S::Group},

    {K::GroupBox, k63xASystemGroup, L"System", 194, 120, 219, 98, S::None},
    {K::Label, k63xASystemLabels[0], L"Operating Mode", 201, 136, 100, 8, S::VCenter},
    {K::ComboBox, k63xASystem[0], L"", 304, 134, 102, 12, S::Group},
    {K::Label, k63xASystemLabels[1], L"Button Backlight Intensity", 201, 152, 100, 8, S::VCenter},
    {K::ComboBox, k63xASystem[1], L"", 304, 150, 102, 12, S::Group},
    {K::Label, k63xASystemLabels[2], L"Relay Output 1", 201, 168, 100, 8, S::VCenter},
    {K::ComboBox, k63xASystem[2], L"", 304, 166, 102, 12, S::Group},
    {K::Label, k63xASystemLabels[3], L"Relay Ouput 2", 201, 184, 100, 8, S::VCenter},
    {K::ComboBox, k63xASystem[3], L"", 304, 182, 102, 12, S::Group},
    {K::Label, k63xASystemLabels[4], L"Dante Aux Output", 201, 200, 100, 8, S::VCenter},
    {K::ComboBox, k63xASystem[4], L"", 304, 198, 102, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice63xATemplate, L"Dialog", 420, 225, kControls};

}  // namespace

// Registers the window and returns its id. The microphone and gain range controls have the same
// ids as in template 145, while the headphone frame does not (1091 here, 1242 there), so code for
// both windows needs the constants of the matching header.
int registerDevice63xADialog() {
    // The size 420 by 225 comes from the System frame: 194 + 219 + 7 across and 120 + 98 + 7 down.
    // The Gain Range and Minimum Level frames lie inside the Headphone Output frame, which ends at
    // 413 by 113; they end at 265 and 406 across and at 106 down, so enlarging them means
    // enlarging the outer frame too. The minimum level ids run backwards: index 0, "Full Mute", is
    // 1110 and index 1, "-40 dB", is 1109. Go through the array, since subtracting the first id
    // would give -1 for the second button.
    registerDialogTemplate(kTemplate);
    // The same constant that kTemplate was built with, so the id returned and the id registered
    // cannot drift apart.
    return kDevice63xATemplate;
}
