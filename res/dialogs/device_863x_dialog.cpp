// Template 260: the window of the announcer consoles 8637, 8638 and 8635.

#include "res/dialogs/device_863x_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k863xMicGroup, L"Microphone Input", 7, 7, 80, 170, S::None},
    {K::CheckBox, k863xPhantom, L"P48 Phantom", 13, 20, 68, 10, S::Group},
    {K::CheckBox, k863xLimiter, L"Limiter", 13, 32, 68, 10, S::Group | S::Hidden},
    {K::Label, k863xSliderMarks[0], L"65", 58, 48, 20, 8, S::None},
    {K::Slider, k863xGainSlider, L"", 34, 48, 20, 88, S::Vertical},
    {K::Label, k863xSliderMarks[1], L"20", 58, 128, 20, 8, S::None},
    {K::Edit, k863xGainText, L"", 13, 140, 68, 12, S::ReadOnly},
    {K::PushButton, k863xGainDown, L"\u2013", 13, 157, 33, 13, S::None},
    {K::PushButton, k863xGainUp, L"+", 48, 157, 33, 13, S::None},

    {K::GroupBox, k863xNetworkGroup, L"Network", 94, 7, 216, 50, S::None},
    {K::Label, k863xAddressLabels[0], L"PRI+CTRL IP Address", 101, 22, 84, 8, S::VCenter},
    {K::Edit, k863xAddresses[0], L"", 188, 20, 80, 12, S::ReadOnly},
    {K::PushButton, k863xOpenPrimary, L"Open", 272, 19, 30, 14, S::None},
    {K::Label, k863xAddressLabels[1], L"MGMT IP Address", 101, 39, 84, 8, S::VCenter},
    {K::Edit, k863xAddresses[1], L"", 188, 37, 80, 12, S::ReadOnly},
    {K::PushButton, k863xOpenManagement, L"Open", 272, 36, 30, 14, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice863xTemplate, L"Dialog", 317, 184, kControls};

}  // namespace

// The Limiter box is part of the layout for all the consoles but is registered hidden, so it stays
// out of sight until the window's code shows it. The width comes from the Network box, 94 + 216 +
// 7 = 317, and the height from the microphone box, 7 + 170 + 7 = 184.
int registerDevice863xDialog() {
    // The marks 65 and 20 are plain labels lined up with the slider: the upper one starts at its
    // top, 48, and the lower one ends at 128 + 8 = 136, its bottom. They are fixed text, so a
    // different gain range means changing them separately.
    registerDialogTemplate(kTemplate);
    return kDevice863xTemplate;
}
