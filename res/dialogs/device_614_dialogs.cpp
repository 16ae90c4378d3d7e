// Templates 190 ("General") and 192 ("Interpret") of the interpreter's console 614.

#include "res/dialogs/device_614_dialogs.h"

#include "res/dialogs/channel_grid_layout.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kGeneral[] = {
    {K::GroupBox, k614MicGroup, L"Microphone Input", 7, 7, 110, 112, S::None},
    {K::CheckBox, k614Power, L"Electret Power", 16, 22, 90, 10, S::Group},
    {K::Label, k614GainLabel, L"Gain", 16, 42, 40, 8, S::None},
    {K::RadioButton, k614GainRadios[0], L"48 dB", 26, 56, 60, 10, S::Group},
    {K::RadioButton, k614GainRadios[1], L"42 dB", 26, 68, 60, 10, S::None},
    {K::RadioButton, k614GainRadios[2], L"36 dB", 26, 80, 60, 10, S::None},
    {K::RadioButton, k614GainRadios[3], L"30 dB", 26, 92, 60, 10, S::None},
    {K::RadioButton, k614GainRadios[4], L"24 dB", 26, 104, 60, 10, S::None},

    {K::GroupBox, k614HeadphoneGroup, L"Headphone Output", 124, 7, 251, 82, S::None},
    {K::Label, k614HeadphoneLabels[0], L"Main Routing", 131, 22, 110, 8, S::VCenter},
    {K::ComboBox, k614Headphone[0], L"", 244, 20, 124, 12, S::Group},
    {K::Label, k614HeadphoneLabels[1], L"Aux 1 Routing", 131, 38, 110, 8, S::VCenter},
    {K::ComboBox, k614Headphone[1], L"", 244, 36, 124, 12, S::Group},
    {K::Label, k614HeadphoneLabels[2], L"Aux 2 Routing", 131, 54, 110, 8, S::VCenter},
    {K::ComboBox, k614Headphone[2], L"", 244, 52, 124, 12, S::Group},
    {K::Label, k614HeadphoneLabels[3], L"Sidetone Routing", 131, 70, 110, 8, S::VCenter},
    {K::ComboBox, k614Headphone[3], L"", 244, 68, 124, 12, S::Group},

    {K::GroupBox, IDC_STATIC, L"Buttons", 124, 95, 251, 50, S::None},
    {K::Label, k614ButtonLabels[0], L"Interpret Button Action", 131, 110, 110, 8, S::VCenter},
    {K::ComboBox, k614Buttons[0], L"", 244, 108, 124, 12, S::Group},
    {K::Label, k614ButtonLabels[1], L"Talkback Function", 131, 126, 110, 8, S::VCenter},
    {K::ComboBox, k614Buttons[1], L"", 244, 124, 124, 12, S::Group},

    {K::GroupBox, k614SystemGroup, L"System", 124, 151, 251, 82, S::None},
    {K::Label, k614SystemLabels[0], L"Button LED Action", 131, 166, 110, 8, S::VCenter},
    {K::ComboBox, k614System[0], L"", 244, 164, 124, 12, S::Group},
    {K::Label, k614SystemLabels[1], L"Hot Mic Function", 131, 182, 110, 8, S::VCenter},
    {K::ComboBox, k614System[1], L"", 244, 180, 124, 12, S::Group},
    {K::Label, k614SystemLabels[2], L"Slow Down Function", 131, 198, 110, 8, S::VCenter},
    {K::ComboBox, k614System[2], L"", 244, 196, 124, 12, S::Group},
    {K::Label, k614SystemLabels[3], L"VOX Minimum On Time", 131, 214, 110, 8, S::VCenter},
    {K::ComboBox, k614System[3], L"", 244, 212, 124, 12, S::Group},
};
// clang-format on

constexpr const wchar_t* kColumnCaptions[k614Columns] = {
    L"Action",
    L"Feedthrough Source A",
    L"Feedthrough Source B",
    L"Feedthrough Dim Amount",
    L"Mode",
    L"Feedthrough Dim Activation Method",
};
// Width of one channel's group. It goes both to controls(), which places the controls, and to
// pageWidth(), which sizes the page. Keep both uses on this one constant: a page sized from a
// different width would no longer match the grid laid out in it.
constexpr int kGroupWidth = 160;

// Built at compile time for 2 channels of 6 columns. Combo ids come from the header's table, while
// label ids count up from the base: channel 1, column 5 has 2700 + 10 + 5 = 2715. The step of 10
// leaves room for ten columns before the labels of channel 0 would run into those of channel 1.
// Captions and combo ids share the column index, so a reordering has to touch both.
constexpr auto kGrid = channelgrid::controls<k614Channels, k614Columns>(
    kColumnCaptions, k614ChannelCombos, k614ChannelLabelBase, kGroupWidth);

// The General size is written by hand and must follow its frames: the right edge is 124 + 251 =
// 375, the bottom edge 151 + 82 = 233, and a margin of 7 gives 382 by 240. The Interpret size is
// computed from the grid's constants. Id 1759 occurs in both templates, as button row 0 and as
// channel 1, column 4, so it identifies a control only within its own page.
constexpr DialogTemplate kTemplates[] = {
    {kDevice614GeneralTemplate, L"General", 382, 240, kGeneral},
    {kDevice614ChannelTemplate, L"Interpret", channelgrid::pageWidth(k614Channels, kGroupWidth),
     channelgrid::pageHeight(k614Columns), kGrid},
};

}  // namespace

// Keeps no flag of its own: a repeated call passes both templates on again, and the header's
// promise that this changes nothing rests on registerDialogTemplate().
void registerDevice614Dialogs() {
    for (const DialogTemplate& dialogTemplate : kTemplates) {
        registerDialogTemplate(dialogTemplate);
    }
}
