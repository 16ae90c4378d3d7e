#pragma once

// Templates whose controls repeat in strips side by side: the generator that repeats a strip's
// controls at a fixed pitch, and the layout of a channel-grid page built with it (one group box
// per input channel, "Channel 1", "Channel 2", ...; in each, one combo box per position of the
// channel's list, each under its own label).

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

// A control of a repeated strip: the control as it is in the first strip, and what changes in
// strip k besides its place: its id is ids[k] when a table is given, else first.id plus k times
// idStep (IDC_STATIC stays), and its caption captions[k] when a table is given.
struct StripControl {
    ControlTemplate first;
    const int* ids = nullptr;
    const wchar_t* const* captions = nullptr;
    int idStep = 1;
};

// The controls of `Strips` strips, strip by strip, strip k moved right by k times `pitch`.
template <int Strips, std::size_t N>
constexpr std::array<ControlTemplate, Strips * N> repeatStrips(const StripControl (&strip)[N],
                                                               int pitch) {
    std::array<ControlTemplate, Strips * N> out{};
    std::size_t n = 0;
    for (int k = 0; k < Strips; ++k) {
        for (const StripControl& control : strip) {
            ControlTemplate c = control.first;
            c.x += k * pitch;
            if (control.ids != nullptr) {
                c.id = control.ids[k];
            } else if (c.id != IDC_STATIC) {
                c.id += k * control.idStep;
            }
            if (control.captions != nullptr) c.caption = control.captions[k];
            out[n++] = c;
        }
    }
    return out;
}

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
    int comboIds[Columns][Channels]{};
    StripControl strip[1 + 2 * Columns]{};
    strip[0] = {.first = {ControlKind::GroupBox, IDC_STATIC, kChannelCaptions[0], kMargin, kMargin,
                          groupWidth, groupHeight(Columns), ControlStyle::None},
                .captions = kChannelCaptions};
    for (int j = 0; j < Columns; ++j) {
        for (int c = 0; c < Channels; ++c)
            comboIds[j][c] = combos[c][j];
        const int y = kMargin + 13 + j * kRowHeight;
        strip[1 + 2 * j] = {.first = {ControlKind::Label, labelId(labelBase, 0, j), captions[j],
                                      kMargin + 7, y, groupWidth - 14, 8, ControlStyle::None},
                            .idStep = labelId(0, 1, 0)};
        strip[2 + 2 * j] = {.first = {ControlKind::ComboBox, combos[0][j], L"", kMargin + 7, y + 9,
                                      groupWidth - 14, 12, ControlStyle::Group},
                            .ids = comboIds[j]};
    }
    return repeatStrips<Channels>(strip, groupWidth + kGroupGap);
}

}  // namespace channelgrid
