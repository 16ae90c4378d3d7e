// Templates 201 ("General"), 203 ("Channel Specific") and 208 (the scrolling channel grid) of
// the intercom station 8467.

#include "res/dialogs/device_8467_dialogs.h"

#include "res/dialogs/channel_grid_layout.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kGeneral[] = {
    {K::GroupBox, k8467TalkGroup, L"Talk Audio", 7, 7, 230, 96, S::None},
    {K::Label, k8467MicPreLabels[0], L"Source", 14, 22, 122, 8, S::VCenter},
    {K::ComboBox, k8467MicPre[0], L"", 138, 20, 92, 12, S::Group},
    {K::Label, k8467MicPreLabels[1], L"Headset Mic Gain", 14, 38, 122, 8, S::VCenter},
    {K::ComboBox, k8467MicPre[1], L"", 138, 36, 92, 12, S::Group},
    {K::Label, k8467MicPreLabels[2], L"Headset Mic Power", 14, 54, 122, 8, S::VCenter},
    {K::ComboBox, k8467MicPre[2], L"", 138, 52, 92, 12, S::Group},
    {K::Label, k8467MicPreLabels[3], L"Gooseneck Mic Gain", 14, 70, 122, 8, S::VCenter},
    {K::ComboBox, k8467MicPre[3], L"", 138, 68, 92, 12, S::Group},
    {K::Label, k8467MicPreLabels[4], L"Dante Aux In Trim", 14, 86, 122, 8, S::VCenter},
    {K::ComboBox, k8467MicPre[4], L"", 138, 84, 92, 12, S::Group},

    {K::GroupBox, k8467HeadsetGroup, L"Headset", 7, 109, 230, 32, S::None},
    {K::Label, k8467HeadphoneLabels[0], L"Sidetone Level", 14, 124, 122, 8, S::VCenter},
    {K::ComboBox, k8467Headphone[0], L"", 138, 122, 92, 12, S::Group},

    {K::GroupBox, k8467SpeakerGroup, L"Speaker", 7, 147, 230, 64, S::None},
    {K::Label, k8467SystemLabels[0], L"Source", 14, 162, 122, 8, S::VCenter},
    {K::ComboBox, k8467System[0], L"", 138, 160, 92, 12, S::Group},
    {K::Label, k8467SystemLabels[1], L"Dim", 14, 178, 122, 8, S::VCenter},
    {K::ComboBox, k8467System[1], L"", 138, 176, 92, 12, S::Group},
    {K::Label, k8467SystemLabels[5], L"Dim Using Aux In D", 14, 194, 122, 8, S::VCenter},
    {K::ComboBox, k8467System[5], L"", 138, 192, 92, 12, S::Group},

    {K::GroupBox, k8467SystemGroup, L"System", 244, 7, 307, 80, S::None},
    {K::Label, k8467SystemLabels[2], L"LED Intensity", 251, 22, 180, 8, S::VCenter},
    {K::ComboBox, k8467System[2], L"", 434, 20, 110, 12, S::Group},
    {K::Label, k8467SystemLabels[3], L"Remote Control Input 1", 251, 38, 180, 8, S::VCenter},
    {K::ComboBox, k8467System[3], L"", 434, 36, 110, 12, S::Group},
    {K::Label, k8467SystemLabels[4], L"Remote Control Input 2", 251, 54, 180, 8, S::VCenter},
    {K::ComboBox, k8467System[4], L"", 434, 52, 110, 12, S::Group},
    {K::Label, k8467DeviceSpecificLabels[0], L"Signal Present Display", 251, 70, 180, 8, S::VCenter},
    {K::ComboBox, k8467DeviceSpecific[0], L"", 434, 68, 110, 12, S::Group},

    {K::GroupBox, k8467DanteMonitorGroup, L"Dante Monitor Outputs", 244, 93, 307, 112, S::None},
    {K::Label, k8467DeviceSpecificLabels[1], L"Mode", 251, 108, 180, 8, S::VCenter},
    {K::ComboBox, k8467DeviceSpecific[1], L"", 434, 106, 110, 12, S::Group},
    {K::Label, k8467DeviceSpecificLabels[2], L"Dim", 251, 124, 180, 8, S::VCenter},
    {K::ComboBox, k8467DeviceSpecific[2], L"", 434, 122, 110, 12, S::Group},
    {K::Label, k8467DeviceSpecificLabels[3], L"Hot Mic", 251, 140, 180, 8, S::VCenter},
    {K::ComboBox, k8467DeviceSpecific[3], L"", 434, 138, 110, 12, S::Group},
    {K::Label, k8467DeviceSpecificLabels[4], L"Monitor A Call Tone Level", 251, 156, 180, 8, S::VCenter},
    {K::ComboBox, k8467DeviceSpecific[4], L"", 434, 154, 110, 12, S::Group},
    {K::Label, k8467DeviceSpecificLabels[5], L"Monitor B Call Tone Level", 251, 172, 180, 8, S::VCenter},
    {K::ComboBox, k8467DeviceSpecific[5], L"", 434, 170, 110, 12, S::Group},
    {K::Label, k8467DeviceSpecificLabels[6], L"Dim Using Aux In D", 251, 188, 180, 8, S::VCenter},
    {K::ComboBox, k8467DeviceSpecific[6], L"", 434, 186, 110, 12, S::Group},

    {K::GroupBox, k8467MonitorGroup, L"Monitor Outputs", 244, 211, 307, 48, S::None},
    {K::Label, k8467DeviceSpecificLabels[7], L"Destination", 251, 226, 180, 8, S::VCenter},
    {K::ComboBox, k8467DeviceSpecific[7], L"", 434, 224, 110, 12, S::Group},
    {K::Label, k8467DeviceSpecificLabels[8], L"Channel Solo", 251, 242, 180, 8, S::VCenter},
    {K::ComboBox, k8467DeviceSpecific[8], L"", 434, 240, 110, 12, S::Group},
};

// The page holds only the frame that the scrolling grid covers.
constexpr ControlTemplate kChannel[] = {
    {K::Custom, k8467GridFrame, L"", 7, 7, 433, 287, S::None},
};
// clang-format on

constexpr const wchar_t* kColumnCaptions[k8467Columns] = {
    L"Button Mode",     L"Headset Routing", L"Monitor Routing", L"Button Function",
    L"IFB Program Src", L"IFB Program Dim", L"Listen Mode",     L"Call Indication",
};
// Twelve groups of 84 come to 1008 units, far more than the 433 of the frame in the channel page,
// which is why this grid scrolls.
constexpr int kGroupWidth = 84;

// The captions follow this device's own input-channel list, so "Button Function" is at position 3
// here but at position 1 on the 8448. Caption j and id column j belong together: channel 5 at
// position 4 is "IFB Program Src" with combo box 1356. Label ids run from 3100 to 3100 + 110 + 7 =
// 3217, and the step of 10 leaves room for two more columns before one channel's ids would run
// into the next channel's.
constexpr auto kGrid = channelgrid::controls<k8467Channels, k8467Columns>(
    kColumnCaptions, k8467ChannelCombos, k8467ChannelLabelBase, kGroupWidth);

// Template 203 carries a single custom control as a frame, and the grid of template 208 is laid
// over it. The grid's height of 287 repeats the frame's height, so the two must change together,
// while its width comes from the channel count. The general page is sized by its right-hand
// frames: 244 + 307 + 7 = 558 wide and 211 + 48 + 7 = 266 high.
constexpr DialogTemplate kTemplates[] = {
    {kDevice8467GeneralTemplate, L"General", 558, 266, kGeneral},
    {kDevice8467ChannelTemplate, L"Channel Specific", 447, 302, kChannel},
    {kDevice8467GridTemplate, L"", channelgrid::pageWidth(k8467Channels, kGroupWidth), 287, kGrid},
};

}  // namespace

// A control is identified by template and id together, since ids repeat across templates: 1356 is
// "Destination" in 201 and channel 5's "IFB Program Src" in 208. On the general page the array
// index gives the list row and the screen order does not. System rows 0, 1 and 5 are under
// "Speaker" and rows 2 to 4 under "System", which also takes device-specific row 0. Templates 203
// and 208 are registered together because the first is just a frame without the second.
void registerDevice8467Dialogs() {
    for (const DialogTemplate& dialogTemplate : kTemplates) {
        registerDialogTemplate(dialogTemplate);
    }
}
