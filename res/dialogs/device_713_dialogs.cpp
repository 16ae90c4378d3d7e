// Templates 107 ("General") and 148 ("Channel Specific") of the intercom station 713.

#include "res/dialogs/device_713_dialogs.h"

#include "res/dialogs/channel_grid_layout.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kGeneral[] = {
    {K::GroupBox, k713MicGroup, L"Microphone Input", 7, 7, 230, 112, S::None},
    {K::Label, k713MicPreLabels[0], L"Source", 14, 22, 122, 8, S::VCenter},
    {K::ComboBox, k713MicPre[0], L"", 138, 20, 92, 12, S::Group},
    {K::Label, k713MicPreLabels[1], L"Headset Mic Gain", 14, 38, 122, 8, S::VCenter},
    {K::ComboBox, k713MicPre[1], L"", 138, 36, 92, 12, S::Group},
    {K::Label, k713MicPreLabels[2], L"Headset Mic Power", 14, 54, 122, 8, S::VCenter},
    {K::ComboBox, k713MicPre[2], L"", 138, 52, 92, 12, S::Group},
    {K::Label, k713MicPreLabels[3], L"Gooseneck Mic Gain", 14, 70, 122, 8, S::VCenter},
    {K::ComboBox, k713MicPre[3], L"", 138, 68, 92, 12, S::Group},
    {K::Label, k713MicPreLabels[4], L"Dante Aux In Trim", 14, 86, 122, 8, S::VCenter},
    {K::ComboBox, k713MicPre[4], L"", 138, 84, 92, 12, S::Group},
    {K::Label, k713MicPreLabels[5], L"Dante Aux In as Mic In Source", 14, 102, 122, 8, S::VCenter},
    {K::ComboBox, k713MicPre[5], L"", 138, 100, 92, 12, S::Group},

    {K::GroupBox, k713HeadsetGroup, L"Headset", 7, 125, 230, 48, S::None},
    {K::Label, k713HeadphoneLabels[0], L"Sidetone Level", 14, 140, 122, 8, S::VCenter},
    {K::ComboBox, k713Headphone[0], L"", 138, 138, 92, 12, S::Group},
    {K::Label, k713HeadphoneLabels[1], L"Dim", 14, 156, 122, 8, S::VCenter},
    {K::ComboBox, k713Headphone[1], L"", 138, 154, 92, 12, S::Group},

    {K::GroupBox, k713SpeakerGroup, L"Speaker", 7, 179, 230, 48, S::None},
    {K::Label, k713SystemLabels[0], L"Source", 14, 194, 122, 8, S::VCenter},
    {K::ComboBox, k713System[0], L"", 138, 192, 92, 12, S::Group},
    {K::Label, k713SystemLabels[1], L"Dim", 14, 210, 122, 8, S::VCenter},
    {K::ComboBox, k713System[1], L"", 138, 208, 92, 12, S::Group},

    {K::GroupBox, k713SystemGroup, L"System", 244, 7, 307, 96, S::None},
    {K::Label, k713SystemLabels[2], L"LED Intensity", 251, 22, 180, 8, S::VCenter},
    {K::ComboBox, k713System[2], L"", 434, 20, 110, 12, S::Group},
    {K::Label, k713SystemLabels[3], L"Remote Control Input 1", 251, 38, 180, 8, S::VCenter},
    {K::ComboBox, k713System[3], L"", 434, 36, 110, 12, S::Group},
    {K::Label, k713SystemLabels[4], L"Remote Control Input 2", 251, 54, 180, 8, S::VCenter},
    {K::ComboBox, k713System[4], L"", 434, 52, 110, 12, S::Group},
    {K::Label, k713DeviceSpecificLabels[0], L"Level Control Position Display", 251, 70, 180, 8, S::VCenter},
    {K::ComboBox, k713DeviceSpecific[0], L"", 434, 68, 110, 12, S::Group},
    {K::Label, k713DeviceSpecificLabels[1], L"Signal Present Display", 251, 86, 180, 8, S::VCenter},
    {K::ComboBox, k713DeviceSpecific[1], L"", 434, 84, 110, 12, S::Group},

    {K::GroupBox, k713MonitorGroup, L"Dante Monitor Outputs", 244, 109, 307, 112, S::None},
    {K::Label, k713DeviceSpecificLabels[2], L"Mode", 251, 124, 180, 8, S::VCenter},
    {K::ComboBox, k713DeviceSpecific[2], L"", 434, 122, 110, 12, S::Group},
    {K::Label, k713DeviceSpecificLabels[3], L"Headset and Monitor Outputs Follow Mic Source", 251, 140, 180, 8, S::VCenter},
    {K::ComboBox, k713DeviceSpecific[3], L"", 434, 138, 110, 12, S::Group},
    {K::Label, k713DeviceSpecificLabels[4], L"Dim", 251, 156, 180, 8, S::VCenter},
    {K::ComboBox, k713DeviceSpecific[4], L"", 434, 154, 110, 12, S::Group},
    {K::Label, k713DeviceSpecificLabels[5], L"Hot Mic", 251, 172, 180, 8, S::VCenter},
    {K::ComboBox, k713DeviceSpecific[5], L"", 434, 170, 110, 12, S::Group},
    {K::Label, k713DeviceSpecificLabels[6], L"Monitor A Call Tone Level", 251, 188, 180, 8, S::VCenter},
    {K::ComboBox, k713DeviceSpecific[6], L"", 434, 186, 110, 12, S::Group},
    {K::Label, k713DeviceSpecificLabels[7], L"Monitor B Call Tone Level", 251, 204, 180, 8, S::VCenter},
    {K::ComboBox, k713DeviceSpecific[7], L"", 434, 202, 110, 12, S::Group},
};
// clang-format on

constexpr const wchar_t* kColumnCaptions[k713Columns] = {
    L"Button Mode",     L"Headset Routing", L"Monitor Routing", L"Button Function",
    L"IFB Program Dim", L"Listen Mode",     L"Call Indication",
};
// Width of one channel's group box, in the same units as the coordinates of the "General" page. It
// goes both to the grid builder and to pageWidth below, and the two must get the same value, or
// the page would no longer fit the groups laid out in it.
constexpr int kGroupWidth = 84;

// Builds the whole "Channel Specific" page at compile time from three parallel sources: caption j,
// combo box id [c][j] and label id base + 10 c + j. For channel 2 and position 3 that gives the
// caption "Button Function", combo box 1177 and label 3100 + 20 + 3 = 3123; the last label is
// 3176. The captions must stay in the column order of k713ChannelCombos, because the compiler
// checks only the sizes and not the pairing. The step of 10 keeps label ids distinct for up to ten
// positions; an eleventh would give channel 0 the id 3110, which is channel 1's first label.
constexpr auto kGrid = channelgrid::controls<k713Channels, k713Columns>(
    kColumnCaptions, k713ChannelCombos, k713ChannelLabelBase, kGroupWidth);

// The "General" size is worked out by hand from its group boxes plus a margin of 7: the right
// column ends at 244 + 307 = 551, giving 558, and the "Speaker" box ends at 179 + 48 = 227, giving
// 234. A group that grows or moves past these edges needs a new size here. The grid page computes
// its size instead: channels set the width and list positions set the height, since the "columns"
// of the id table are stacked from top to bottom.
constexpr DialogTemplate kTemplates[] = {
    {kDevice713GeneralTemplate, L"General", 558, 234, kGeneral},
    {kDevice713ChannelTemplate, L"Channel Specific",
     channelgrid::pageWidth(k713Channels, kGroupWidth), channelgrid::pageHeight(k713Columns),
     kGrid},
};

}  // namespace

// Keeps no flag of its own, so the promise that a repeated call changes nothing rests on
// registerDialogTemplate.
void registerDevice713Dialogs() {
    // Walks the table, so a template added to kTemplates is registered without a change here.
    for (const DialogTemplate& dialogTemplate : kTemplates) {
        registerDialogTemplate(dialogTemplate);
    }
}
