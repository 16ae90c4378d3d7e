// Template 146: the window of the on-air beltpack 814.

#include "res/dialogs/device_81x_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k81xMicGroup, L"Microphone Input", 7, 7, 130, 151, S::None},
    {K::CheckBox, k81xPhantom, L"P48 Phantom", 16, 22, 100, 10, S::Group},
    {K::CheckBox, k81xFilter, L"HPF", 16, 36, 70, 10, S::Group},
    {K::Label, k81xGainLabel, L"Gain", 16, 54, 60, 8, S::None},
    {K::RadioButton, k81xGainRadios[0], L"60 dB", 26, 68, 60, 10, S::Group},
    {K::RadioButton, k81xGainRadios[1], L"54 dB", 26, 80, 60, 10, S::None},
    {K::RadioButton, k81xGainRadios[2], L"48 dB", 26, 92, 60, 10, S::None},
    {K::RadioButton, k81xGainRadios[3], L"42 dB", 26, 104, 60, 10, S::None},
    {K::RadioButton, k81xGainRadios[4], L"36 dB", 26, 116, 60, 10, S::None},
    {K::Label, k81xMeterUnit, L"dBFS", 96, 54, 24, 8, S::None},
    {K::Custom, k81xMeter, L"", 102, 66, 12, 60, S::None},
    {K::Label, k81xMeterScale[0], L" 0", 116, 66, 16, 8, S::None},
    {K::Label, k81xMeterScale[1], L"-20", 116, 88, 16, 8, S::None},
    {K::Label, k81xMeterScale[2], L"-60", 116, 118, 16, 8, S::None},

    {K::GroupBox, k81xHeadphoneGroup, L"Headphone Output", 144, 7, 268, 79, S::None},
    {K::Label, k81xHeadphoneLabels[0], L"Routing", 151, 22, 90, 8, S::VCenter},
    {K::ComboBox, k81xHeadphone[0], L"", 244, 20, 160, 12, S::Group},
    {K::Label, k81xHeadphoneLabels[1], L"Controls (A/B)", 151, 38, 90, 8, S::VCenter},
    {K::ComboBox, k81xHeadphone[1], L"", 244, 36, 160, 12, S::Group},
    {K::Label, k81xHeadphoneLabels[2], L"Sidetone Mode", 151, 54, 90, 8, S::VCenter},
    {K::ComboBox, k81xHeadphone[2], L"", 244, 52, 160, 12, S::Group},
    {K::Label, k81xHeadphoneLabels[3], L"Fixed Sidetone Level", 151, 70, 90, 8, S::VCenter},
    {K::ComboBox, k81xHeadphone[3], L"", 244, 68, 160, 12, S::Group},

    {K::GroupBox, k81xButtonGroup, L"Talkback Button", 144, 92, 268, 30, S::None},
    {K::Label, k81xButtonLabels[0], L"Operation", 151, 107, 90, 8, S::VCenter},
    {K::ComboBox, k81xButtons[0], L"", 244, 105, 160, 12, S::Group},

    {K::GroupBox, k81xSystemGroup, L"System Mode", 144, 128, 268, 30, S::None},
    {K::Label, k81xMainOutputLabel, L"Main Output Source", 151, 143, 90, 8, S::VCenter},
    {K::ComboBox, k81xSystem[0], L"", 244, 141, 160, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice81xTemplate, L"Dialog", 419, 165, kControls};

}  // namespace

// Registers template 146. The meter, its unit and its three scale labels are ordinary rows of the
// template even though the header calls them hidden, so their ids exist in the window and their
// space stays reserved: the gain buttons end at 26 + 60 = 86 and the unit label starts at 96. The
// System label id is k81xMainOutputLabel (1270), because k81xSystemLabels[0] is -1.
int registerDevice81xDialog() {
    // The size 419 by 165 is the right column's far edge plus 7: 144 + 268 = 412 across and 128 +
    // 30 = 158 down. The microphone frame also ends at 158, so a further System row would need
    // both the frame and the window to grow.
    registerDialogTemplate(kTemplate);
    // A caller can use the result directly as the template id, with no need to name the constant.
    return kDevice81xTemplate;
}
