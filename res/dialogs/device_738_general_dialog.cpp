// Templates 182 and 213: the "General" page of the talk stations 738, 737A and 738A.

#include "res/dialogs/device_738_general_dialog.h"

#include <array>

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// The page with the captions of the monitor's first and third labels.
constexpr std::array<ControlTemplate, 25> generalControls(const wchar_t* sourceCaption,
                                                          const wchar_t* dimCaption) {
    // clang-format off
    return {{
        {K::GroupBox, k738MicGroup, L"Microphone Input", 7, 7, 346, 30, S::None},
        {K::Label, k738PreampGainLabel, L"Preamplifier Gain", 14, 20, 176, 8, S::VCenter},
        {K::ComboBox, k738PreampGain, L"", 196, 18, 150, 12, S::Group},

        {K::GroupBox, k738MonitorGroup, L"Monitor Output", 7, 43, 346, 94, S::None},
        {K::Label, k738MonitorLabels[0], sourceCaption, 14, 58, 176, 8, S::VCenter},
        {K::ComboBox, k738Monitor[0], L"", 196, 56, 150, 12, S::Group},
        {K::Label, k738MonitorLabels[1], L"Overall Level", 14, 74, 176, 8, S::VCenter},
        {K::ComboBox, k738Monitor[1], L"", 196, 72, 150, 12, S::Group},
        {K::Label, k738MonitorLabels[2], dimCaption, 14, 90, 176, 8, S::VCenter},
        {K::ComboBox, k738Monitor[2], L"", 196, 88, 150, 12, S::Group},
        {K::Label, k738MonitorLabels[3], L"Preamble Audio Level", 14, 106, 176, 8, S::VCenter},
        {K::ComboBox, k738Monitor[3], L"", 196, 104, 150, 12, S::Group},
        {K::Label, k738MonitorLabels[4], L"Microphone Audio Level", 14, 122, 176, 8, S::VCenter},
        {K::ComboBox, k738Monitor[4], L"", 196, 120, 150, 12, S::Group},

        {K::GroupBox, k738SystemGroup, L"System", 7, 143, 346, 94, S::None},
        {K::Label, k738SystemLabels[0], L"Button LED Intensity", 14, 158, 176, 8, S::VCenter},
        {K::ComboBox, k738System[0], L"", 196, 156, 150, 12, S::Group},
        {K::Label, k738SystemLabels[1], L"Button LED Action", 14, 174, 176, 8, S::VCenter},
        {K::ComboBox, k738System[1], L"", 196, 172, 150, 12, S::Group},
        {K::Label, k738SystemLabels[2], L"File 1 Level Trim", 14, 190, 176, 8, S::VCenter},
        {K::ComboBox, k738System[2], L"", 196, 188, 150, 12, S::Group},
        {K::Label, k738SystemLabels[3], L"File 2 Level Trim", 14, 206, 176, 8, S::VCenter},
        {K::ComboBox, k738System[3], L"", 196, 204, 150, 12, S::Group},
        {K::Label, k738SystemLabels[4], L"Allow Update of Files", 14, 222, 176, 8, S::VCenter},
        {K::ComboBox, k738System[4], L"", 196, 220, 150, 12, S::Group},
    }};
    // clang-format on
}

// The captions go to the labels of monitor rows 0 and 2 (ids 1648 and 1650); everything else comes
// out the same in both arrays. The array size of 25 in generalControls is 3 microphone, 11 monitor
// and 11 system entries. One entry too many fails to compile, but one too few compiles and leaves
// a zeroed control at the end, so the number must follow each change to the list.
constexpr auto k738Controls =
    generalControls(L"Program Audio Source", L"Program Audio Dim when Preamble or Mic Active");
// Both variants keep the same control ids, so code that finds controls by id works with either
// template.
constexpr auto k738AControls = generalControls(L"Audio Source", L"Dim when Preamble or Mic Active");

// The size is the group width 346 plus 7 on each side, and the bottom of "System", 143 + 94 = 237,
// plus 7. The controls are a named constant and not a direct call result, which gives them static
// storage for as long as the template is used.
constexpr DialogTemplate k738Template{kDevice738GeneralTemplate, L"General", 360, 244,
                                      k738Controls};
// Needs the same size as the template above, since only caption texts differ and both arrays share
// one set of coordinates.
constexpr DialogTemplate k738ATemplate{kDevice738AGeneralTemplate, L"General", 360, 244,
                                       k738AControls};

}  // namespace

// Both variants are registered together, so the choice between 182 and 213 can be left until a
// page is created.
void registerDevice738GeneralDialogs() {
    registerDialogTemplate(k738Template);
    registerDialogTemplate(k738ATemplate);
}
