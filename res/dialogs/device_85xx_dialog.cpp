// Template 174: "Device View" of the mic/line interfaces 8553 and 8613A.

#include "res/dialogs/device_85xx_dialog.h"

#include "res/dialogs/channel_grid_layout.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;
using channelgrid::kChannelCaptions;

// The first strip; strip k lies k times 84 units to the right.
// clang-format off
constexpr channelgrid::StripControl kStrip[] = {
    {{K::GroupBox, k8StripGroup, L"Channel 1", 7, 7, 80, 181, S::None}, nullptr, kChannelCaptions},
    {{K::CheckBox, k8StripPower, L"P48 Phantom", 12, 20, 70, 10, S::Group}},
    {{K::CheckBox, k8StripFilter, L"HPF", 12, 33, 70, 10, S::Group}},
    {{K::CheckBox, k8StripAttenuation, L"Mute", 12, 46, 70, 10, S::Group}},
    {{K::Custom, k85xxMeter[0], L"", 21, 62, 8, 80, S::None}, k85xxMeter},
    {{K::Label, k85xxScaleTop[0], L" 0", 31, 62, 16, 8, S::None}, k85xxScaleTop},
    {{K::Label, k85xxScaleMiddle[0], L"-20", 31, 88, 16, 8, S::None}, k85xxScaleMiddle},
    {{K::Label, k85xxScaleBottom[0], L"-60", 31, 134, 16, 8, S::None}, k85xxScaleBottom},
    {{K::Label, k85xxScaleUnit[0], L"dBFS", 15, 144, 30, 8, S::None}, k85xxScaleUnit},
    {{K::Slider, k8StripSlider, L"", 57, 62, 20, 80, S::Vertical}},
    {{K::Edit, k8StripGainText[0], L"", 12, 156, 70, 12, S::ReadOnly}, k8StripGainText},
    {{K::PushButton, k8StripGainDown, L"\u2013", 12, 171, 34, 13, S::None}},
    {{K::PushButton, k8StripGainUp, L"+", 48, 171, 34, 13, S::None}},
};
// clang-format on

constexpr auto kControls = channelgrid::repeatStrips<k8StripCount>(kStrip, 84);

// The width depends on the strip count and the step of 84 but is written as a literal, so it must
// be changed along with them. The last of the eight strips is moved by 7 * 84 = 588, its box of 80
// starts at 595 and ends at 675, and a margin of 7 gives 682. The height is 7 + 181 + 7 = 195.
constexpr DialogTemplate kTemplate{kDevice85xxTemplate, L"Device View", 682, 195, kControls};

}  // namespace

// The full control list is already expanded at compile time from the 13 controls of the first
// strip, so no strip is built here and a repeated call has no layout work to do.
int registerDevice85xxDialog() {
    registerDialogTemplate(kTemplate);
    return kDevice85xxTemplate;
}
