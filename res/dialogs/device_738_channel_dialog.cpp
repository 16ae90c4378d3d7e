// Templates 184 and 231: the "Channel Specific" page of the talk stations 738, 738A and 737A.

#include "res/dialogs/device_738_channel_dialog.h"

#include <array>

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// The labels of the input-channel list positions, top to bottom.
constexpr const wchar_t* kColumnCaptions[k738GridColumns] = {
    L"Button Action",       L"Button Function",       L"Program Audio Source",
    L"Program Audio Dim",   L"Preamble Audio Source", L"Channel Status Signal",
    L"Call Receive Action",
};
constexpr const wchar_t* kChannelCaptions[k738GridChannels] = {L"Channel 1", L"Channel 2",
                                                               L"Channel 3", L"Channel 4"};

// Layout in dialog units: one group box per channel, side by side; in each, a label above
// each combo box.
constexpr int kMargin = 7;
constexpr int kGroupWidth = 130;
constexpr int kGroupGap = 6;
constexpr int kRowHeight = 25;
constexpr int kGroupHeight = 16 + k738GridColumns * kRowHeight;

template <int Channels>
constexpr std::array<ControlTemplate, Channels*(1 + 2 * k738GridColumns)> channelGrid() {
    std::array<ControlTemplate, Channels*(1 + 2 * k738GridColumns)> controls{};
    std::size_t n = 0;
    for (int c = 0; c < Channels; ++c) {
        const int x = kMargin + c * (kGroupWidth + kGroupGap);
        controls[n++] = {K::GroupBox, IDC_STATIC,  kChannelCaptions[c], x,
                         kMargin,     kGroupWidth, kGroupHeight,        S::None};
        for (int j = 0; j < k738GridColumns; ++j) {
            const int y = kMargin + 13 + j * kRowHeight;
            controls[n++] = {
                K::Label, k738ChannelLabel(c, j), kColumnCaptions[j], x + 7, y, kGroupWidth - 14, 8,
                S::None};
            controls[n++] = {K::ComboBox, k738ChannelCombos[c][j], L"", x + 7,
                             y + 9,       kGroupWidth - 14,        12,  S::Group};
        }
    }
    return controls;
}

constexpr int gridWidth(int channels) {
    return 2 * kMargin + channels * kGroupWidth + (channels - 1) * kGroupGap;
}

constexpr auto kFourChannels = channelGrid<4>();
constexpr auto kTwoChannels = channelGrid<2>();

constexpr DialogTemplate kFourTemplate{kDevice738ChannelTemplate, L"Channel Specific", gridWidth(4),
                                       kGroupHeight + 2 * kMargin, kFourChannels};
constexpr DialogTemplate kTwoTemplate{kDevice737AChannelTemplate, L"Channel Specific", gridWidth(2),
                                      kGroupHeight + 2 * kMargin, kTwoChannels};

}  // namespace

void registerDevice738ChannelDialogs() {
    registerDialogTemplate(kFourTemplate);
    registerDialogTemplate(kTwoTemplate);
}
