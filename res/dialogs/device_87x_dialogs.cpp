// Templates 221, 193 and 198: the windows of the 871D, 872DR and 872DC.

#include "res/dialogs/device_87x_dialogs.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate k871DControls[] = {
    {K::GroupBox, k871DPowerGroup, L"DC Power Status", 7, 7, 150, 48, S::None},
    {K::Label, k871DLampLabels[0], L"Output 1", 14, 24, 60, 8, S::VCenter},
    {K::Picture, k871DLamps[0], L"", 80, 20, 16, 16, S::None},
    {K::Label, k871DLampLabels[1], L"Output 2", 14, 40, 60, 8, S::VCenter},
    {K::Picture, k871DLamps[1], L"", 80, 36, 16, 16, S::None},
};

// The id arrays for the System box and the two choices are shared with the 872DC, so changing one
// of those ids affects both windows. The lamps are 16 units high on a step of 16 and touch: they
// start at 108, 124 and 140 and end at 156, inside the box, which ends at 159. Each label starts 4
// units below its lamp and is 8 high, which centres it.
constexpr ControlTemplate k872DRControls[] = {
    {K::GroupBox, k872SystemGroup, L"System", 7, 7, 200, 82, S::None},
    {K::Label, k872DRSwitchLabels[0], L"Local Power", 14, 22, 90, 8, S::VCenter},
    {K::CheckBox, k872DRSwitches[0], L"Off", 108, 19, 50, 14, S::PushLike | S::Group},
    {K::Label, k872DRSwitchLabels[1], L"Auto Null", 14, 39, 90, 8, S::VCenter},
    {K::CheckBox, k872DRSwitches[1], L"On", 108, 36, 50, 14, S::PushLike | S::Group},
    {K::Label, k872ChoiceLabels[0], L"Call Light Support", 14, 56, 90, 8, S::VCenter},
    {K::ComboBox, k872Choices[0], L"", 108, 54, 92, 12, S::Group},
    {K::Label, k872ChoiceLabels[1], L"PL Active Detection", 14, 72, 90, 8, S::VCenter},
    {K::ComboBox, k872Choices[1], L"", 108, 70, 92, 12, S::Group},

    {K::GroupBox, k872DRLampGroup, L"Party-Line (PL)", 7, 95, 200, 64, S::None},
    {K::Label, k872DRLampLabels[0], L"PL Active", 14, 112, 90, 8, S::VCenter},
    {K::Picture, k872DRLamps[0], L"", 108, 108, 16, 16, S::None},
    {K::Label, k872DRLampLabels[1], L"Ch 1 (Pin 2)", 14, 128, 90, 8, S::VCenter},
    {K::Picture, k872DRLamps[1], L"", 108, 124, 16, 16, S::None},
    {K::Label, k872DRLampLabels[2], L"Ch 2 (Pin 3)", 14, 144, 90, 8, S::VCenter},
    {K::Picture, k872DRLamps[2], L"", 108, 140, 16, 16, S::None},
};

// Channel A on the left, channel B on the right.
constexpr ControlTemplate k872DCControls[] = {
    {K::GroupBox, k872SystemGroup, L"System", 7, 7, 260, 82, S::None},
    {K::Label, k872DCSwitchLabels[0], L"Local Power", 14, 22, 60, 8, S::VCenter},
    {K::CheckBox, k872DCSwitches[0], L"Off", 78, 19, 44, 14, S::PushLike | S::Group},
    {K::Label, k872DCSwitchLabels[2], L"Auto Null", 14, 39, 60, 8, S::VCenter},
    {K::CheckBox, k872DCSwitches[2], L"On", 78, 36, 44, 14, S::PushLike | S::Group},
    {K::Label, k872DCSwitchLabels[1], L"Local Power", 140, 22, 60, 8, S::VCenter},
    {K::CheckBox, k872DCSwitches[1], L"Off", 204, 19, 44, 14, S::PushLike | S::Group},
    {K::Label, k872DCSwitchLabels[3], L"Auto Null", 140, 39, 60, 8, S::VCenter},
    {K::CheckBox, k872DCSwitches[3], L"On", 204, 36, 44, 14, S::PushLike | S::Group},
    {K::Label, k872ChoiceLabels[0], L"Call Light Support", 14, 56, 90, 8, S::VCenter},
    {K::ComboBox, k872Choices[0], L"", 108, 54, 140, 12, S::Group},
    {K::Label, k872ChoiceLabels[1], L"PL Active Detection", 14, 72, 90, 8, S::VCenter},
    {K::ComboBox, k872Choices[1], L"", 108, 70, 140, 12, S::Group},

    {K::GroupBox, k872DCLampGroupA, L"Party-Line (PL) Ch A", 7, 95, 127, 48, S::None},
    {K::Label, k872DCLampLabels[0], L"PL Active", 14, 112, 60, 8, S::VCenter},
    {K::Picture, k872DCLamps[0], L"", 78, 108, 16, 16, S::None},
    {K::Label, k872DCLampLabels[2], L"Ch A (Pin3)", 14, 128, 60, 8, S::VCenter},
    {K::Picture, k872DCLamps[2], L"", 78, 124, 16, 16, S::None},

    {K::GroupBox, k872DCLampGroupB, L"Party-Line (PL) Ch B", 140, 95, 127, 48, S::None},
    {K::Label, k872DCLampLabels[1], L"PL Active", 147, 112, 60, 8, S::VCenter},
    {K::Picture, k872DCLamps[1], L"", 211, 108, 16, 16, S::None},
    {K::Label, k872DCLampLabels[3], L"Ch B (Pin3)", 147, 128, 60, 8, S::VCenter},
    {K::Picture, k872DCLamps[3], L"", 211, 124, 16, 16, S::None},
};
// clang-format on

constexpr DialogTemplate k871DTemplate{kDevice871DTemplate, L"Dialog", 164, 62, k871DControls};
// The size follows the boxes plus a margin of 7: 7 + 200 + 7 = 214 wide and 95 + 64 + 7 = 166
// high.
constexpr DialogTemplate k872DRTemplate{kDevice872DRTemplate, L"Dialog", 214, 166, k872DRControls};
// In the 872DC id arrays the two channels alternate, while the table lists channel A's controls
// first, hence the index order 0, 2, 1, 3. The index is twice the setting plus the channel: auto
// null is setting 1, so channel B has index 2 * 1 + 1 = 3, id 1771. The lamps follow the same
// rule.
constexpr DialogTemplate k872DCTemplate{kDevice872DCTemplate, L"Dialog", 274, 150, k872DCControls};

}  // namespace

// Each of the three functions registers its own window and no other, so a caller needs just the
// one for its device. This window is 7 + 150 + 7 = 164 wide and 7 + 48 + 7 = 62 high.
int registerDevice871DDialog() {
    registerDialogTemplate(k871DTemplate);
    return kDevice871DTemplate;
}

// The captions "Off" for local power and "On" for auto null are starting text from the table, not
// a state read from a device.
int registerDevice872DRDialog() {
    registerDialogTemplate(k872DRTemplate);
    return kDevice872DRTemplate;
}

// Some ids also occur on the 872DR at another index: 1770 is switch 1 there and switch 2 here, so
// code for one window cannot reuse the other's row numbers.
int registerDevice872DCDialog() {
    registerDialogTemplate(k872DCTemplate);
    return kDevice872DCTemplate;
}
