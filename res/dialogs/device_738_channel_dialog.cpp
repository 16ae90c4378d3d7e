// Templates 184 and 231: the "Channel Specific" page of the talk stations 738, 738A and 737A.

#include "res/dialogs/device_738_channel_dialog.h"

#include "res/dialogs/channel_grid_layout.h"
#include "ui/framework/template_registry.h"

namespace {

// The labels of the input-channel list positions, top to bottom.
constexpr const wchar_t* kColumnCaptions[k738GridColumns] = {
    L"Button Action",       L"Button Function",       L"Program Audio Source",
    L"Program Audio Dim",   L"Preamble Audio Source", L"Channel Status Signal",
    L"Call Receive Action",
};

// Shared by both pages, so a channel group looks the same on either; only the number of groups
// changes the page width.
constexpr int kGroupWidth = 130;

// Label ids run from 2300 to 2336. Channel 1, position 4 ("Preamble Audio Source") pairs combo box
// 1684 with label 2314.
constexpr auto kFourChannels = channelgrid::controls<4, k738GridColumns>(
    kColumnCaptions, k738ChannelCombos, k738ChannelLabelBase, kGroupWidth);
// Uses the same id table with a channel count of 2, so channels 0 and 1 keep the ids they have on
// the four-channel page.
constexpr auto kTwoChannels = channelgrid::controls<2, k738GridColumns>(
    kColumnCaptions, k738ChannelCombos, k738ChannelLabelBase, kGroupWidth);

// The channel count here must match the one given to the grid above.
constexpr DialogTemplate kFourTemplate{kDevice738ChannelTemplate, L"Channel Specific",
                                       channelgrid::pageWidth(4, kGroupWidth),
                                       channelgrid::pageHeight(k738GridColumns), kFourChannels};
constexpr DialogTemplate kTwoTemplate{kDevice737AChannelTemplate, L"Channel Specific",
                                      channelgrid::pageWidth(2, kGroupWidth),
                                      channelgrid::pageHeight(k738GridColumns), kTwoChannels};

}  // namespace

// Registers both sizes, whichever station is in use.
void registerDevice738ChannelDialogs() {
    registerDialogTemplate(kFourTemplate);
    registerDialogTemplate(kTwoTemplate);
}
