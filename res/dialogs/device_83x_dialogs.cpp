// Templates 185 and 247: the windows of the 837 and the 838.

#include "res/dialogs/device_83x_dialogs.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate k837Controls[] = {
    {K::GroupBox, k837ConfigGroup, L"Configuration", 7, 7, 220, 130, S::None},
    {K::Label, k837ComboLabels[0], L"Control Source", 14, 22, 90, 8, S::VCenter},
    {K::ComboBox, k837Combos[0], L"", 108, 20, 112, 12, S::Group},
    {K::Label, k837ComboLabels[1], L"Minimum On Time", 14, 38, 90, 8, S::VCenter},
    {K::ComboBox, k837Combos[1], L"", 108, 36, 112, 12, S::Group},
    {K::Label, k837ComboLabels[2], L"On Intensity", 14, 54, 90, 8, S::VCenter},
    {K::ComboBox, k837Combos[2], L"", 108, 52, 112, 12, S::Group},
    {K::Label, k837ComboLabels[3], L"On Action", 14, 70, 90, 8, S::VCenter},
    {K::ComboBox, k837Combos[3], L"", 108, 68, 112, 12, S::Group},
    {K::Label, k837ColorLabels[0], L"On Color", 14, 87, 90, 8, S::VCenter},
    {K::PushButton, k837Colors[0], L"", 108, 84, 50, 14, S::None},
    {K::Label, k837ComboLabels[4], L"Off Intensity", 14, 104, 90, 8, S::VCenter},
    {K::ComboBox, k837Combos[4], L"", 108, 102, 112, 12, S::Group},
    {K::Label, k837ColorLabels[1], L"Off Color", 14, 121, 90, 8, S::VCenter},
    {K::PushButton, k837Colors[1], L"", 108, 118, 50, 14, S::None},

    {K::GroupBox, k837ButtonGroup, L"On/Off Button", 234, 7, 120, 34, S::None},
    {K::Label, k837ButtonLabel[0], L"Indicator", 241, 23, 50, 8, S::VCenter},
    {K::CheckBox, k837Button[0], L"Off", 296, 20, 50, 14, S::PushLike | S::Group},

    {K::GroupBox, k837StatusGroup, L"Indicator Status", 234, 47, 120, 50, S::None},
    {K::Label, k837LampOnLabel, L"On", 241, 64, 50, 8, S::VCenter},
    {K::Picture, k837LampOn, L"", 296, 60, 16, 16, S::None},
    {K::Label, k837LampOffLabel, L"Off", 241, 80, 50, 8, S::VCenter},
    {K::Picture, k837LampOff, L"", 296, 76, 16, 16, S::None},
};

// Four frames in two columns, with label and control paired by index. Several ids also occur in
// k837Controls with another meaning: 1783 is the lamp of channel 1 here but the "On" lamp there,
// and 1784 is channel 2 here but "Off" there. Lamp code for one window therefore does not fit the
// other.
constexpr ControlTemplate k838Controls[] = {
    {K::GroupBox, k838ModeGroup, L"Button Mode", 7, 7, 170, 46, S::None},
    {K::Label, k838ModeLabels[0], L"GPI 1", 14, 22, 50, 8, S::VCenter},
    {K::ComboBox, k838Modes[0], L"", 68, 20, 102, 12, S::Group},
    {K::Label, k838ModeLabels[1], L"GPI 2", 14, 38, 50, 8, S::VCenter},
    {K::ComboBox, k838Modes[1], L"", 68, 36, 102, 12, S::Group},

    {K::GroupBox, k838ButtonGroup, L"Button Control", 184, 7, 120, 46, S::None},
    {K::Label, k838ButtonLabels[0], L"GPI 1", 191, 22, 50, 8, S::VCenter},
    {K::CheckBox, k838Buttons[0], L"Off", 246, 19, 50, 14, S::PushLike | S::Group},
    {K::Label, k838ButtonLabels[1], L"GPI 2", 191, 38, 50, 8, S::VCenter},
    {K::CheckBox, k838Buttons[1], L"Off", 246, 35, 50, 14, S::PushLike | S::Group},

    {K::GroupBox, k838BusGroup, L"Additional Dante Tx Audio Source", 7, 59, 170, 46, S::None},
    {K::Label, k838BusLabels[0], L"Channel 1", 14, 74, 50, 8, S::VCenter},
    {K::ComboBox, k838Buses[0], L"", 68, 72, 102, 12, S::Group},
    {K::Label, k838BusLabels[1], L"Channel 2", 14, 90, 50, 8, S::VCenter},
    {K::ComboBox, k838Buses[1], L"", 68, 88, 102, 12, S::Group},

    {K::GroupBox, k838StatusGroup, L"GPI Status", 184, 59, 120, 46, S::None},
    {K::Label, k838LampLabels[0], L"Channel 1", 191, 74, 50, 8, S::VCenter},
    {K::Picture, k838Lamps[0], L"", 246, 70, 16, 16, S::None},
    {K::Label, k838LampLabels[1], L"Channel 2", 191, 90, 50, 8, S::VCenter},
    {K::Picture, k838Lamps[1], L"", 246, 86, 16, 16, S::None},
};
// clang-format on

// The 837's caption is a placeholder: the window shows the device's name.
constexpr DialogTemplate k837Template{kDevice837Template, L"v", 361, 144, k837Controls};
// The width is 184 + 120 + 7 = 311 and the height 59 + 46 + 7 = 112, taken from the lower right
// frame.
constexpr DialogTemplate k838Template{kDevice838Template, L"Dialog", 311, 112, k838Controls};

}  // namespace

// Registers the 837's window only; the 838 has its own function, and neither call depends on the
// other. The two colour buttons stand between the combo boxes on screen but are not in k837Combos,
// so "Off Intensity", the sixth line of the frame, is index 4.
int registerDevice837Dialog() {
    // The size 361 by 144 comes from the right column, 234 + 120 + 7, and from the configuration
    // frame, 7 + 130 + 7.
    registerDialogTemplate(k837Template);
    // Returns 185, the id to open the window with; the caption "v" plays no part in it.
    return kDevice837Template;
}

// Registers the 838's window only. Its mode, button and bus controls have the same ids as those of
// template 253, but the labels differ (2019 here, 3301 there), so shared code has to take label
// ids from the right array.
int registerDevice838Dialog() {
    // Passes a namespace constant, so the template and its control rows stay valid after this
    // function returns.
    registerDialogTemplate(k838Template);
    // Returns 247, so that a caller can register the template and use its id in one expression.
    return kDevice838Template;
}
