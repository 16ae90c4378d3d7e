// Template 155: the window of the intercom beltpack 753A.

#include "res/dialogs/device_75xa_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k75XAHeadphoneGroup, L"Headphone Output", 7, 7, 316, 31, S::None},
    {K::Label, k75XAControlsLabel, L"Controls (A/B/C)", 14, 22, 76, 8, S::VCenter},
    {K::ComboBox, k75XAHeadphone[0], L"", 94, 20, 222, 12, S::Group},

    {K::GroupBox, k75XAMinimumLevelGroup, L"Minimum Level", 7, 44, 316, 31, S::None},
    {K::RadioButton, k75XAMinimumLevel[0], L"Full Mute", 16, 58, 70, 10, S::Group},
    {K::RadioButton, k75XAMinimumLevel[1], L"-40 dB", 100, 58, 70, 10, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice75XATemplate, L"Dialog", 330, 82, kControls};

}  // namespace

// Call it before creating a window from template 155. Its radio buttons use ids 1110 and 1109, as
// template 195 does, so a control id means something only together with its window.
int registerDevice75XADialog() {
    // The size 330 by 82 is 7 + 316 + 7 across and 44 + 31 + 7 down.
    registerDialogTemplate(kTemplate);
    return kDevice75XATemplate;
}
