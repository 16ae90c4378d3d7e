#pragma once

// The layout of a channel-grid page template: one group box per input channel ("Channel 1",
// "Channel 2", ...), side by side; in each, one combo box per position of the channel's list,
// each under its own label. Used by the templates of the channel-grid pages.

#include <array>

#include "ui/framework/dialog_ids.h"
#include "ui/framework/dialog_template.h"

namespace channelgrid {

inline constexpr int kMargin = 7;
inline constexpr int kGroupGap = 6;
inline constexpr int kRowHeight = 25;

inline constexpr const wchar_t* kChannelCaptions[] = {
    L"Channel 1", L"Channel 2", L"Channel 3", L"Channel 4",  L"Channel 5",  L"Channel 6",
    L"Channel 7", L"Channel 8", L"Channel 9", L"Channel 10", L"Channel 11", L"Channel 12"};

// The label above the combo box of channel c and position j.
constexpr int labelId(int labelBase, int channel, int column) {
    return labelBase + 10 * channel + column;
}

constexpr int groupHeight(int columns) {
    return 16 + columns * kRowHeight;
}
constexpr int pageWidth(int channels, int groupWidth) {
    return 2 * kMargin + channels * groupWidth + (channels - 1) * kGroupGap;
}
constexpr int pageHeight(int columns) {
    return groupHeight(columns) + 2 * kMargin;
}

// The controls of the first `Channels` rows of `combos` (channel by channel), with the labels
// `captions` (one per position) and label ids from `labelBase`.
template <int Channels, int Columns>
constexpr std::array<ControlTemplate, Channels*(1 + 2 * Columns)> controls(
    const wchar_t* const (&captions)[Columns], const int (*combos)[Columns], int labelBase,
    int groupWidth) {
    std::array<ControlTemplate, Channels*(1 + 2 * Columns)> out{};
    std::size_t n = 0;
    for (int c = 0; c < Channels; ++c) {
        const int x = kMargin + c * (groupWidth + kGroupGap);
        out[n++] = {
            ControlKind::GroupBox, IDC_STATIC,        kChannelCaptions[c], x, kMargin, groupWidth,
            groupHeight(Columns),  ControlStyle::None};
        for (int j = 0; j < Columns; ++j) {
            const int y = kMargin + 13 + j * kRowHeight;
            out[n++] = {ControlKind::Label,
                        labelId(labelBase, c, j),
                        captions[j],
                        x + 7,
                        y,
                        groupWidth - 14,
                        8,
                        ControlStyle::None};
            out[n++] = {ControlKind::ComboBox, combos[c][j], L"", x + 7, y + 9, groupWidth - 14, 12,
                        ControlStyle::Group};
        }
    }
    return out;
}

}  // namespace channelgrid
