// Template 195: the window of the listen-only beltpack 757A.

#include "res/dialogs/device_757a_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k757AHeadphoneGroup, L"Headphone Output", 7, 7, 251, 63, S::None},
    {K::Label, k757AHeadphoneLabels[0], L"Channel 1 Input Routing", 14, 22, 100, 8, S::VCenter},
    {K::ComboBox, k757AHeadphone[0], L"", 117, 20, 134, 12, S::Group},
    {K::Label, k757AHeadphoneLabels[1], L"Channel 2 Input Routing", 14, 38, 100, 8, S::VCenter},
    {K::ComboBox, k757AHeadphone[1], L"", 117, 36, 134, 12, S::Group},
    {K::Label, k757AHeadphoneLabels[2], L"Level Control Operation", 14, 54, 100, 8, S::VCenter},
    {K::ComboBox, k757AHeadphone[2], L"", 117, 52, 134, 12, S::Group},

    {K::GroupBox, k757AMinimumLevelGroup, L"Minimum Level", 7, 76, 251, 31, S::None},
    {K::RadioButton, k757AMinimumLevel[0], L"Full Mute", 16, 90, 70, 10, S::Group},
    {K::RadioButton, k757AMinimumLevel[1], L"-40 dB", 100, 90, 70, 10, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice757ATemplate, L"Dialog", 265, 114, kControls};

}  // namespace

// Call it before creating a window from template 195. In the "Minimum Level" pair the first
// button, "Full Mute", has the higher id (1110) and "-40 dB" the lower (1109), so code must go by
// the array index and not assume rising ids.
int registerDevice757ADialog() {
    // The page measures 265 by 114: 7 + 251 + 7 across, and 76 + 31 + 7 down to below the "Minimum
    // Level" box.
    registerDialogTemplate(kTemplate);
    return kDevice757ATemplate;
}
