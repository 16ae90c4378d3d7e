// Template 145: the window of the announcer's consoles 638, 632 and 635.

#include "res/dialogs/device_63x_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k63xMicGroup, L"Microphone Input", 7, 7, 110, 106, S::None},
    {K::CheckBox, k63xPhantom, L"P48 Phantom", 16, 22, 90, 10, S::Group},
    {K::CheckBox, k63xFilter, L"HPF", 16, 36, 90, 10, S::Group | S::Hidden},
    {K::Slider, k63xGainSlider, L"", 50, 48, 20, 42, S::Vertical},
    {K::Edit, k63xGainText, L"", 16, 94, 44, 12, S::ReadOnly},
    {K::PushButton, k63xGainUp, L"+", 66, 94, 18, 12, S::None},
    {K::PushButton, k63xGainDown, L"\u2013", 88, 94, 18, 12, S::None},

    {K::GroupBox, k63xHeadphoneGroup, L"Headphone Output", 124, 7, 90, 106, S::None},
    {K::Label, k63xGainRangeLabel, L"Gain Range", 133, 22, 72, 8, S::None},
    {K::RadioButton, k63xGainRange[0], L"Low", 140, 38, 60, 10, S::Group},
    {K::RadioButton, k63xGainRange[1], L"High", 140, 54, 60, 10, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice63xTemplate, L"Dialog", 221, 120, kControls};

}  // namespace

// One template serves all three consoles, so a difference between models cannot be expressed here.
// The filter box keeps its id and its place between phantom power and slider, but is created with
// Hidden.
int registerDevice63xDialog() {
    // The window size follows the frames plus a margin of 7: 124 + 90 + 7 = 221 across, 7 + 106 +
    // 7 = 120 down.
    registerDialogTemplate(kTemplate);
    return kDevice63xTemplate;
}
