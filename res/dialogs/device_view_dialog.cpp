// Template 131: "Device View", eight microphone-preamp strips side by side.

#include "res/dialogs/device_view_dialog.h"

#include "res/dialogs/channel_grid_layout.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;
using channelgrid::kChannelCaptions;

// The first strip; strip k lies k times 74 units to the right.
// clang-format off
constexpr channelgrid::StripControl kStrip[] = {
    {{K::GroupBox, k8StripGroup, L"Channel 1", 7, 7, 70, 160, S::None}, nullptr, kChannelCaptions},
    {{K::CheckBox, k8StripPower, L"P48 Phantom", 12, 20, 62, 10, S::Group}},
    {{K::CheckBox, k8StripFilter, L"HPF", 12, 34, 62, 10, S::Group}},
    {{K::Slider, k8StripSlider, L"", 32, 50, 20, 78, S::Vertical}},
    {{K::Edit, k8StripGainText[0], L"", 12, 132, 60, 12, S::ReadOnly}, k8StripGainText},
    {{K::PushButton, k8StripGainDown, L"\u2013", 12, 148, 29, 13, S::None}},
    {{K::PushButton, k8StripGainUp, L"+", 43, 148, 29, 13, S::None}},
};
// clang-format on

constexpr auto kControls = channelgrid::repeatStrips<k8StripCount>(kStrip, 74);

constexpr DialogTemplate kTemplate{kDeviceViewTemplate, L"Device View", 602, 174, kControls};

}  // namespace

int registerDeviceViewDialog() {
    registerDialogTemplate(kTemplate);
    return kDeviceViewTemplate;
}
