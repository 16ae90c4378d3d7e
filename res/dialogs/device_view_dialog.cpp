// Template 131: "Device View", eight microphone-preamp strips side by side.

#include "res/dialogs/device_view_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k8StripGroup + 0, L"Channel 1", 7, 7, 70, 160, S::None},
    {K::CheckBox, k8StripPower + 0, L"P48 Phantom", 12, 20, 62, 10, S::Group},
    {K::CheckBox, k8StripFilter + 0, L"HPF", 12, 34, 62, 10, S::Group},
    {K::Slider, k8StripSlider + 0, L"", 32, 50, 20, 78, S::Vertical},
    {K::Edit, k8StripGainText[0], L"", 12, 132, 60, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 0, L"\u2013", 12, 148, 29, 13, S::None},
    {K::PushButton, k8StripGainUp + 0, L"+", 43, 148, 29, 13, S::None},

    {K::GroupBox, k8StripGroup + 1, L"Channel 2", 81, 7, 70, 160, S::None},
    {K::CheckBox, k8StripPower + 1, L"P48 Phantom", 86, 20, 62, 10, S::Group},
    {K::CheckBox, k8StripFilter + 1, L"HPF", 86, 34, 62, 10, S::Group},
    {K::Slider, k8StripSlider + 1, L"", 106, 50, 20, 78, S::Vertical},
    {K::Edit, k8StripGainText[1], L"", 86, 132, 60, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 1, L"\u2013", 86, 148, 29, 13, S::None},
    {K::PushButton, k8StripGainUp + 1, L"+", 117, 148, 29, 13, S::None},

    {K::GroupBox, k8StripGroup + 2, L"Channel 3", 155, 7, 70, 160, S::None},
    {K::CheckBox, k8StripPower + 2, L"P48 Phantom", 160, 20, 62, 10, S::Group},
    {K::CheckBox, k8StripFilter + 2, L"HPF", 160, 34, 62, 10, S::Group},
    {K::Slider, k8StripSlider + 2, L"", 180, 50, 20, 78, S::Vertical},
    {K::Edit, k8StripGainText[2], L"", 160, 132, 60, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 2, L"\u2013", 160, 148, 29, 13, S::None},
    {K::PushButton, k8StripGainUp + 2, L"+", 191, 148, 29, 13, S::None},

    {K::GroupBox, k8StripGroup + 3, L"Channel 4", 229, 7, 70, 160, S::None},
    {K::CheckBox, k8StripPower + 3, L"P48 Phantom", 234, 20, 62, 10, S::Group},
    {K::CheckBox, k8StripFilter + 3, L"HPF", 234, 34, 62, 10, S::Group},
    {K::Slider, k8StripSlider + 3, L"", 254, 50, 20, 78, S::Vertical},
    {K::Edit, k8StripGainText[3], L"", 234, 132, 60, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 3, L"\u2013", 234, 148, 29, 13, S::None},
    {K::PushButton, k8StripGainUp + 3, L"+", 265, 148, 29, 13, S::None},

    {K::GroupBox, k8StripGroup + 4, L"Channel 5", 303, 7, 70, 160, S::None},
    {K::CheckBox, k8StripPower + 4, L"P48 Phantom", 308, 20, 62, 10, S::Group},
    {K::CheckBox, k8StripFilter + 4, L"HPF", 308, 34, 62, 10, S::Group},
    {K::Slider, k8StripSlider + 4, L"", 328, 50, 20, 78, S::Vertical},
    {K::Edit, k8StripGainText[4], L"", 308, 132, 60, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 4, L"\u2013", 308, 148, 29, 13, S::None},
    {K::PushButton, k8StripGainUp + 4, L"+", 339, 148, 29, 13, S::None},

    {K::GroupBox, k8StripGroup + 5, L"Channel 6", 377, 7, 70, 160, S::None},
    {K::CheckBox, k8StripPower + 5, L"P48 Phantom", 382, 20, 62, 10, S::Group},
    {K::CheckBox, k8StripFilter + 5, L"HPF", 382, 34, 62, 10, S::Group},
    {K::Slider, k8StripSlider + 5, L"", 402, 50, 20, 78, S::Vertical},
    {K::Edit, k8StripGainText[5], L"", 382, 132, 60, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 5, L"\u2013", 382, 148, 29, 13, S::None},
    {K::PushButton, k8StripGainUp + 5, L"+", 413, 148, 29, 13, S::None},

    {K::GroupBox, k8StripGroup + 6, L"Channel 7", 451, 7, 70, 160, S::None},
    {K::CheckBox, k8StripPower + 6, L"P48 Phantom", 456, 20, 62, 10, S::Group},
    {K::CheckBox, k8StripFilter + 6, L"HPF", 456, 34, 62, 10, S::Group},
    {K::Slider, k8StripSlider + 6, L"", 476, 50, 20, 78, S::Vertical},
    {K::Edit, k8StripGainText[6], L"", 456, 132, 60, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 6, L"\u2013", 456, 148, 29, 13, S::None},
    {K::PushButton, k8StripGainUp + 6, L"+", 487, 148, 29, 13, S::None},

    {K::GroupBox, k8StripGroup + 7, L"Channel 8", 525, 7, 70, 160, S::None},
    {K::CheckBox, k8StripPower + 7, L"P48 Phantom", 530, 20, 62, 10, S::Group},
    {K::CheckBox, k8StripFilter + 7, L"HPF", 530, 34, 62, 10, S::Group},
    {K::Slider, k8StripSlider + 7, L"", 550, 50, 20, 78, S::Vertical},
    {K::Edit, k8StripGainText[7], L"", 530, 132, 60, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 7, L"\u2013", 530, 148, 29, 13, S::None},
    {K::PushButton, k8StripGainUp + 7, L"+", 561, 148, 29, 13, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDeviceViewTemplate, L"Device View", 602, 174, kControls};

}  // namespace

int registerDeviceViewDialog() {
    registerDialogTemplate(kTemplate);
    return kDeviceViewTemplate;
}
