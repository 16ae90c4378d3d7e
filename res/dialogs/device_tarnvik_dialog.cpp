// Template 172: the window of the Tarnvik audio interface "Solna".

#include "res/dialogs/device_tarnvik_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, kTarnvikMicGroup, L"Microphone Input", 7, 7, 80, 170, S::None},
    {K::CheckBox, kTarnvikPhantom, L"P48 Phantom", 13, 20, 68, 10, S::Group},
    {K::Label, IDC_STATIC, L"65", 58, 36, 20, 8, S::None},
    {K::Slider, kTarnvikGainSlider, L"", 34, 36, 20, 100, S::Vertical},
    {K::Label, IDC_STATIC, L"20", 58, 128, 20, 8, S::None},
    {K::Edit, kTarnvikGainText, L"", 13, 140, 68, 12, S::ReadOnly},
    {K::PushButton, kTarnvikGainDown, L"\u2013", 13, 157, 33, 13, S::None},
    {K::PushButton, kTarnvikGainUp, L"+", 48, 157, 33, 13, S::None},

    {K::GroupBox, kTarnvikTallyGroup, L"Tally", 94, 7, 196, 46, S::None},
    {K::Label, kTarnvikTallyLabels[0], L"Output 1 Source", 101, 20, 80, 8, S::VCenter},
    {K::ComboBox, kTarnvikTally[0], L"", 186, 18, 96, 12, S::Group},
    {K::Label, kTarnvikTallyLabels[1], L"Output 2 Source", 101, 36, 80, 8, S::VCenter},
    {K::ComboBox, kTarnvikTally[1], L"", 186, 34, 96, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDeviceTarnvikTemplate, L"Dialog", 297, 184, kControls};

}  // namespace

// The fixed labels "65" and "20" mark the slider's two ends: the slider runs from 36 to 136, the
// upper label starts at 36 and the lower one ends at 128 + 8 = 136. They are plain text, so a
// change of the gain range has to be made here as well. Both use IDC_STATIC and cannot be told
// apart by id.
int registerDeviceTarnvikDialog() {
    // Each tally row takes its label and combo box from the same index of two arrays; row 1 pairs
    // label 1633 with combo box 1634.
    registerDialogTemplate(kTemplate);
    return kDeviceTarnvikTemplate;
}
