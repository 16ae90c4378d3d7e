// Template 174: "Device View" of the mic/line interfaces 8553 and 8613A.

#include "res/dialogs/device_85xx_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k8StripGroup + 0, L"Channel 1", 7, 7, 80, 181, S::None},
    {K::CheckBox, k8StripPower + 0, L"P48 Phantom", 12, 20, 70, 10, S::Group},
    {K::CheckBox, k8StripFilter + 0, L"HPF", 12, 33, 70, 10, S::Group},
    {K::CheckBox, k8StripAttenuation + 0, L"Mute", 12, 46, 70, 10, S::Group},
    {K::Custom, k85xxMeter[0], L"", 21, 62, 8, 80, S::None},
    {K::Label, k85xxScaleTop[0], L" 0", 31, 62, 16, 8, S::None},
    {K::Label, k85xxScaleMiddle[0], L"-20", 31, 88, 16, 8, S::None},
    {K::Label, k85xxScaleBottom[0], L"-60", 31, 134, 16, 8, S::None},
    {K::Label, k85xxScaleUnit[0], L"dBFS", 15, 144, 30, 8, S::None},
    {K::Slider, k8StripSlider + 0, L"", 57, 62, 20, 80, S::Vertical},
    {K::Edit, k8StripGainText[0], L"", 12, 156, 70, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 0, L"\u2013", 12, 171, 34, 13, S::None},
    {K::PushButton, k8StripGainUp + 0, L"+", 48, 171, 34, 13, S::None},

    {K::GroupBox, k8StripGroup + 1, L"Channel 2", 91, 7, 80, 181, S::None},
    {K::CheckBox, k8StripPower + 1, L"P48 Phantom", 96, 20, 70, 10, S::Group},
    {K::CheckBox, k8StripFilter + 1, L"HPF", 96, 33, 70, 10, S::Group},
    {K::CheckBox, k8StripAttenuation + 1, L"Mute", 96, 46, 70, 10, S::Group},
    {K::Custom, k85xxMeter[1], L"", 105, 62, 8, 80, S::None},
    {K::Label, k85xxScaleTop[1], L" 0", 115, 62, 16, 8, S::None},
    {K::Label, k85xxScaleMiddle[1], L"-20", 115, 88, 16, 8, S::None},
    {K::Label, k85xxScaleBottom[1], L"-60", 115, 134, 16, 8, S::None},
    {K::Label, k85xxScaleUnit[1], L"dBFS", 99, 144, 30, 8, S::None},
    {K::Slider, k8StripSlider + 1, L"", 141, 62, 20, 80, S::Vertical},
    {K::Edit, k8StripGainText[1], L"", 96, 156, 70, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 1, L"\u2013", 96, 171, 34, 13, S::None},
    {K::PushButton, k8StripGainUp + 1, L"+", 132, 171, 34, 13, S::None},

    {K::GroupBox, k8StripGroup + 2, L"Channel 3", 175, 7, 80, 181, S::None},
    {K::CheckBox, k8StripPower + 2, L"P48 Phantom", 180, 20, 70, 10, S::Group},
    {K::CheckBox, k8StripFilter + 2, L"HPF", 180, 33, 70, 10, S::Group},
    {K::CheckBox, k8StripAttenuation + 2, L"Mute", 180, 46, 70, 10, S::Group},
    {K::Custom, k85xxMeter[2], L"", 189, 62, 8, 80, S::None},
    {K::Label, k85xxScaleTop[2], L" 0", 199, 62, 16, 8, S::None},
    {K::Label, k85xxScaleMiddle[2], L"-20", 199, 88, 16, 8, S::None},
    {K::Label, k85xxScaleBottom[2], L"-60", 199, 134, 16, 8, S::None},
    {K::Label, k85xxScaleUnit[2], L"dBFS", 183, 144, 30, 8, S::None},
    {K::Slider, k8StripSlider + 2, L"", 225, 62, 20, 80, S::Vertical},
    {K::Edit, k8StripGainText[2], L"", 180, 156, 70, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 2, L"\u2013", 180, 171, 34, 13, S::None},
    {K::PushButton, k8StripGainUp + 2, L"+", 216, 171, 34, 13, S::None},

    {K::GroupBox, k8StripGroup + 3, L"Channel 4", 259, 7, 80, 181, S::None},
    {K::CheckBox, k8StripPower + 3, L"P48 Phantom", 264, 20, 70, 10, S::Group},
    {K::CheckBox, k8StripFilter + 3, L"HPF", 264, 33, 70, 10, S::Group},
    {K::CheckBox, k8StripAttenuation + 3, L"Mute", 264, 46, 70, 10, S::Group},
    {K::Custom, k85xxMeter[3], L"", 273, 62, 8, 80, S::None},
    {K::Label, k85xxScaleTop[3], L" 0", 283, 62, 16, 8, S::None},
    {K::Label, k85xxScaleMiddle[3], L"-20", 283, 88, 16, 8, S::None},
    {K::Label, k85xxScaleBottom[3], L"-60", 283, 134, 16, 8, S::None},
    {K::Label, k85xxScaleUnit[3], L"dBFS", 267, 144, 30, 8, S::None},
    {K::Slider, k8StripSlider + 3, L"", 309, 62, 20, 80, S::Vertical},
    {K::Edit, k8StripGainText[3], L"", 264, 156, 70, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 3, L"\u2013", 264, 171, 34, 13, S::None},
    {K::PushButton, k8StripGainUp + 3, L"+", 300, 171, 34, 13, S::None},

    {K::GroupBox, k8StripGroup + 4, L"Channel 5", 343, 7, 80, 181, S::None},
    {K::CheckBox, k8StripPower + 4, L"P48 Phantom", 348, 20, 70, 10, S::Group},
    {K::CheckBox, k8StripFilter + 4, L"HPF", 348, 33, 70, 10, S::Group},
    {K::CheckBox, k8StripAttenuation + 4, L"Mute", 348, 46, 70, 10, S::Group},
    {K::Custom, k85xxMeter[4], L"", 357, 62, 8, 80, S::None},
    {K::Label, k85xxScaleTop[4], L" 0", 367, 62, 16, 8, S::None},
    {K::Label, k85xxScaleMiddle[4], L"-20", 367, 88, 16, 8, S::None},
    {K::Label, k85xxScaleBottom[4], L"-60", 367, 134, 16, 8, S::None},
    {K::Label, k85xxScaleUnit[4], L"dBFS", 351, 144, 30, 8, S::None},
    {K::Slider, k8StripSlider + 4, L"", 393, 62, 20, 80, S::Vertical},
    {K::Edit, k8StripGainText[4], L"", 348, 156, 70, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 4, L"\u2013", 348, 171, 34, 13, S::None},
    {K::PushButton, k8StripGainUp + 4, L"+", 384, 171, 34, 13, S::None},

    {K::GroupBox, k8StripGroup + 5, L"Channel 6", 427, 7, 80, 181, S::None},
    {K::CheckBox, k8StripPower + 5, L"P48 Phantom", 432, 20, 70, 10, S::Group},
    {K::CheckBox, k8StripFilter + 5, L"HPF", 432, 33, 70, 10, S::Group},
    {K::CheckBox, k8StripAttenuation + 5, L"Mute", 432, 46, 70, 10, S::Group},
    {K::Custom, k85xxMeter[5], L"", 441, 62, 8, 80, S::None},
    {K::Label, k85xxScaleTop[5], L" 0", 451, 62, 16, 8, S::None},
    {K::Label, k85xxScaleMiddle[5], L"-20", 451, 88, 16, 8, S::None},
    {K::Label, k85xxScaleBottom[5], L"-60", 451, 134, 16, 8, S::None},
    {K::Label, k85xxScaleUnit[5], L"dBFS", 435, 144, 30, 8, S::None},
    {K::Slider, k8StripSlider + 5, L"", 477, 62, 20, 80, S::Vertical},
    {K::Edit, k8StripGainText[5], L"", 432, 156, 70, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 5, L"\u2013", 432, 171, 34, 13, S::None},
    {K::PushButton, k8StripGainUp + 5, L"+", 468, 171, 34, 13, S::None},

    {K::GroupBox, k8StripGroup + 6, L"Channel 7", 511, 7, 80, 181, S::None},
    {K::CheckBox, k8StripPower + 6, L"P48 Phantom", 516, 20, 70, 10, S::Group},
    {K::CheckBox, k8StripFilter + 6, L"HPF", 516, 33, 70, 10, S::Group},
    {K::CheckBox, k8StripAttenuation + 6, L"Mute", 516, 46, 70, 10, S::Group},
    {K::Custom, k85xxMeter[6], L"", 525, 62, 8, 80, S::None},
    {K::Label, k85xxScaleTop[6], L" 0", 535, 62, 16, 8, S::None},
    {K::Label, k85xxScaleMiddle[6], L"-20", 535, 88, 16, 8, S::None},
    {K::Label, k85xxScaleBottom[6], L"-60", 535, 134, 16, 8, S::None},
    {K::Label, k85xxScaleUnit[6], L"dBFS", 519, 144, 30, 8, S::None},
    {K::Slider, k8StripSlider + 6, L"", 561, 62, 20, 80, S::Vertical},
    {K::Edit, k8StripGainText[6], L"", 516, 156, 70, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 6, L"\u2013", 516, 171, 34, 13, S::None},
    {K::PushButton, k8StripGainUp + 6, L"+", 552, 171, 34, 13, S::None},

    {K::GroupBox, k8StripGroup + 7, L"Channel 8", 595, 7, 80, 181, S::None},
    {K::CheckBox, k8StripPower + 7, L"P48 Phantom", 600, 20, 70, 10, S::Group},
    {K::CheckBox, k8StripFilter + 7, L"HPF", 600, 33, 70, 10, S::Group},
    {K::CheckBox, k8StripAttenuation + 7, L"Mute", 600, 46, 70, 10, S::Group},
    {K::Custom, k85xxMeter[7], L"", 609, 62, 8, 80, S::None},
    {K::Label, k85xxScaleTop[7], L" 0", 619, 62, 16, 8, S::None},
    {K::Label, k85xxScaleMiddle[7], L"-20", 619, 88, 16, 8, S::None},
    {K::Label, k85xxScaleBottom[7], L"-60", 619, 134, 16, 8, S::None},
    {K::Label, k85xxScaleUnit[7], L"dBFS", 603, 144, 30, 8, S::None},
    {K::Slider, k8StripSlider + 7, L"", 645, 62, 20, 80, S::Vertical},
    {K::Edit, k8StripGainText[7], L"", 600, 156, 70, 12, S::ReadOnly},
    {K::PushButton, k8StripGainDown + 7, L"\u2013", 600, 171, 34, 13, S::None},
    {K::PushButton, k8StripGainUp + 7, L"+", 636, 171, 34, 13, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice85xxTemplate, L"Device View", 682, 195, kControls};

}  // namespace

int registerDevice85xxDialog() {
    registerDialogTemplate(kTemplate);
    return kDevice85xxTemplate;
}
