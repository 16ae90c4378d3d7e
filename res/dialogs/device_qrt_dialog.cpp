// Template 154: the window of the audio interface QRT-01.

#include "res/dialogs/device_qrt_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, kQrtMicGroup, L"Microphone Input", 7, 7, 74, 156, S::None},
    {K::Slider, kQrtGainSlider, L"", 34, 20, 20, 100, S::Vertical},
    {K::Edit, kQrtGainText, L"", 12, 126, 64, 12, S::ReadOnly},
    {K::PushButton, kQrtGainDown, L"\u2013", 12, 143, 31, 13, S::None},
    {K::PushButton, kQrtGainUp, L"+", 45, 143, 31, 13, S::None},

    {K::GroupBox, kQrtHeadphoneGroup, L"Headphone Output", 88, 7, 196, 30, S::None},
    {K::Label, kQrtSidetoneLevelLabel, L"Sidetone Level", 95, 20, 80, 8, S::VCenter},
    {K::ComboBox, kQrtSidetoneLevel, L"", 180, 18, 96, 12, S::Group},

    {K::GroupBox, kQrtGainRangeGroup, L"Gain Range", 88, 42, 196, 28, S::None},
    {K::RadioButton, kQrtGainRange[0], L"Low", 95, 55, 60, 10, S::Group},
    {K::RadioButton, kQrtGainRange[1], L"High", 180, 55, 60, 10, S::None},

    {K::GroupBox, kQrtButtonGroup, L"Button Operation", 88, 75, 196, 30, S::None},
    {K::Label, kQrtSidebarLabel, L"Sidebar", 95, 88, 80, 8, S::VCenter},
    {K::ComboBox, kQrtSidebar, L"", 180, 86, 96, 12, S::Group},

    {K::GroupBox, kQrtSystemGroup, L"System", 88, 110, 196, 30, S::None},
    {K::Label, kQrtLedIntensityLabel, L"LED Intensity", 95, 123, 80, 8, S::VCenter},
    {K::ComboBox, kQrtLedIntensity, L"", 180, 121, 96, 12, S::Group},

    {K::Label, kQrtAutoSubscribeLabel, L"Auto Subscribe", 95, 149, 80, 8, S::VCenter},
    {K::ComboBox, kQrtAutoSubscribe, L"", 180, 147, 96, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDeviceQrtTemplate, L"Dialog", 291, 170, kControls};

}  // namespace

// The microphone strip uses the ids that strip 0 of template 131 has for the same controls: 1033
// for the box, 1017 for the slider, 1041 for the text, 1053 and 1061 for up and down. Code that
// addresses channel 0 by these ids therefore fits both windows, and renumbering one side would
// break that match.
int registerDeviceQrtDialog() {
    // The order of the entries in kControls matters for the gain range: "Low" carries S::Group and
    // "High" right after it does not, which keeps the two radio buttons in one group. An entry
    // with S::Group placed between them would split the pair.
    registerDialogTemplate(kTemplate);
    return kDeviceQrtTemplate;
}
