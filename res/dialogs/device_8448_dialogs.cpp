// Templates 187 ("General") and 186 ("Channel Specific") of the intercom station 8448.

#include "res/dialogs/device_8448_dialogs.h"

#include "res/dialogs/channel_grid_layout.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kGeneral[] = {
    {K::GroupBox, IDC_STATIC, L"Microphone Input", 7, 7, 110, 112, S::None},
    {K::CheckBox, k8448Power, L"Electret Power", 16, 22, 90, 10, S::Group},
    {K::Label, k8448GainLabel, L"Gain", 16, 42, 40, 8, S::None},
    {K::RadioButton, k8448GainRadios[0], L"48 dB", 26, 56, 60, 10, S::Group},
    {K::RadioButton, k8448GainRadios[1], L"42 dB", 26, 68, 60, 10, S::None},
    {K::RadioButton, k8448GainRadios[2], L"36 dB", 26, 80, 60, 10, S::None},
    {K::RadioButton, k8448GainRadios[3], L"30 dB", 26, 92, 60, 10, S::None},
    {K::RadioButton, k8448GainRadios[4], L"24 dB", 26, 104, 60, 10, S::None},

    {K::GroupBox, k8448RemoteGroup, L"Remote Control", 7, 125, 110, 66, S::None},
    {K::Label, k8448SystemLabels[5], L"Input 1", 14, 138, 96, 8, S::None},
    {K::ComboBox, k8448System[5], L"", 14, 147, 96, 12, S::Group},
    {K::Label, k8448SystemLabels[6], L"Input 2", 14, 163, 96, 8, S::None},
    {K::ComboBox, k8448System[6], L"", 14, 172, 96, 12, S::Group},

    {K::GroupBox, k8448SidetoneGroup, L"Sidetone", 124, 7, 251, 50, S::None},
    {K::Label, k8448HeadphoneLabels[0], L"Level", 131, 22, 110, 8, S::VCenter},
    {K::ComboBox, k8448Headphone[0], L"", 244, 20, 124, 12, S::Group},
    {K::Label, k8448HeadphoneLabels[1], L"Local Level Adjustment", 131, 38, 110, 8, S::VCenter},
    {K::ComboBox, k8448Headphone[1], L"", 244, 36, 124, 12, S::Group},

    {K::GroupBox, IDC_STATIC, L"Headset", 124, 63, 251, 34, S::None},
    {K::Label, k8448HeadphoneLabels[2], L"Headset Channel Solo", 131, 78, 110, 8, S::VCenter},
    {K::ComboBox, k8448Headphone[2], L"", 244, 76, 124, 12, S::Group},

    {K::GroupBox, k8448AuxButtonGroup, L"Aux Button", 124, 103, 251, 34, S::None},
    {K::Label, k8448ButtonLabels[0], L"Mode", 131, 118, 110, 8, S::VCenter},
    {K::ComboBox, k8448Buttons[0], L"", 244, 116, 124, 12, S::Group},

    {K::GroupBox, IDC_STATIC, L"System", 124, 143, 251, 114, S::None},
    {K::Label, k8448ButtonLabels[1], L"Channel Button Action", 131, 158, 110, 8, S::VCenter},
    {K::ComboBox, k8448Buttons[1], L"", 244, 156, 124, 12, S::Group},
    {K::Label, k8448SystemLabels[0], L"LED Intensity", 131, 174, 110, 8, S::VCenter},
    {K::ComboBox, k8448System[0], L"", 244, 172, 124, 12, S::Group},
    {K::Label, k8448SystemLabels[1], L"Input Signal Present Display", 131, 190, 110, 8, S::VCenter},
    {K::ComboBox, k8448System[1], L"", 244, 188, 124, 12, S::Group},
    {K::Label, k8448SystemLabels[2], L"Microphone Level Display", 131, 206, 110, 8, S::VCenter},
    {K::ComboBox, k8448System[2], L"", 244, 204, 124, 12, S::Group},
    {K::Label, k8448SystemLabels[3], L"Button LED Action", 131, 222, 110, 8, S::VCenter},
    {K::ComboBox, k8448System[3], L"", 244, 220, 124, 12, S::Group},
    {K::Label, k8448SystemLabels[4], L"Microphone Kill", 131, 238, 110, 8, S::VCenter},
    {K::ComboBox, k8448System[4], L"", 244, 236, 124, 12, S::Group},
};
// clang-format on

constexpr const wchar_t* kColumnCaptions[k8448Columns] = {L"Button Mode", L"Button Function",
                                                          L"Headset Routing", L"Call Indication"};
// The width of one channel's group. The grid's controls and the page width both take it from here,
// so the two stay in step when it changes.
constexpr int kGroupWidth = 130;

// Caption j names input-channel list position j, and column j of k8448ChannelCombos holds the
// combo boxes for it, so captions and id columns must be reordered together. Channel 2 at position
// 1, for example, is "Button Function" with combo box 1726. Label ids follow base + 10 c + j and
// run from 2900 to 2933; they stay distinct as long as a channel has at most 10 columns.
constexpr auto kGrid = channelgrid::controls<k8448Channels, k8448Columns>(
    kColumnCaptions, k8448ChannelCombos, k8448ChannelLabelBase, kGroupWidth);

// The general page's size follows from its frames: the right-hand ones end at 124 + 251 = 375 and
// the System frame at 143 + 114 = 257, and a margin of 7 gives 382 by 264. These two numbers must
// be changed by hand when a frame grows, while the channel page derives its size from the grid's
// counts and group width.
constexpr DialogTemplate kTemplates[] = {
    {kDevice8448GeneralTemplate, L"General", 382, 264, kGeneral},
    {kDevice8448ChannelTemplate, L"Channel Specific",
     channelgrid::pageWidth(k8448Channels, kGroupWidth), channelgrid::pageHeight(k8448Columns),
     kGrid},
};

}  // namespace

// The index of an id in its array gives the list row, and the place on the page does not: system
// rows 5 and 6 sit under "Remote Control" but rows 0 to 4 under "System", and button row 0 is
// under "Aux Button" while row 1 is under "System". Moving a control to another frame therefore
// leaves the id arrays as they are.
void registerDevice8448Dialogs() {
    for (const DialogTemplate& dialogTemplate : kTemplates) {
        registerDialogTemplate(dialogTemplate);
    }
}
