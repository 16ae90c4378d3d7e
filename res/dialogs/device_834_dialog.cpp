// Template 143: the window of the alerting unit 834, its two alert modes side by side.

#include "res/dialogs/device_834_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, IDC_STATIC, L"Active Mode", 7, 7, 392, 26, S::None},
    {K::RadioButton, k834ActiveMode[0], L"Mode 1", 14, 18, 60, 10, S::Group},
    {K::RadioButton, k834ActiveMode[1], L"Mode 2", 80, 18, 60, 10, S::None},
    {K::CheckBox, k834DisableMode2, L"Disable Mode 2", 210, 18, 90, 10, S::Group},

    {K::GroupBox, IDC_STATIC, L"Mode 1", 7, 39, 192, 242, S::None},
    {K::Label, IDC_STATIC, L"Call Source", 14, 54, 80, 8, S::VCenter},
    {K::ComboBox, k834Combos[0], L"", 97, 52, 94, 12, S::Group},
    {K::GroupBox, 1189, L"Visual Alert", 12, 70, 182, 96, S::None},
    {K::Label, IDC_STATIC, L"Status", 19, 86, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[1], L"", 97, 84, 90, 12, S::Group},
    {K::Label, IDC_STATIC, L"Intensity", 19, 102, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[2], L"", 97, 100, 90, 12, S::Group},
    {K::Label, IDC_STATIC, L"Action", 19, 118, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[3], L"", 97, 116, 90, 12, S::Group},
    {K::Label, IDC_STATIC, L"Color", 19, 134, 76, 8, S::VCenter},
    {K::PushButton, k834Colors[0], L"", 97, 131, 50, 14, S::None},
    {K::Label, IDC_STATIC, L"Minimum On Time", 19, 150, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[7], L"", 97, 148, 90, 12, S::Group},
    {K::GroupBox, 1192, L"Audio Alert", 12, 172, 182, 102, S::None},
    {K::Label, IDC_STATIC, L"Status", 19, 188, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[4], L"", 97, 186, 90, 12, S::Group},
    {K::Label, IDC_STATIC, L"Action", 19, 204, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[5], L"", 97, 202, 90, 12, S::Group},
    {K::Label, IDC_STATIC, L"On Delay", 19, 220, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[8], L"", 97, 218, 90, 12, S::Group},
    {K::Label, k834AudioMinimumLabels[0], L"Minimum On Time", 19, 236, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[9], L"", 97, 234, 90, 12, S::Group},
    {K::Label, IDC_STATIC, L"Line Out", 19, 252, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[6], L"", 97, 250, 90, 12, S::Group},

    {K::GroupBox, IDC_STATIC, L"Mode 2", 207, 39, 192, 242, S::None},
    {K::Label, IDC_STATIC, L"Call Source", 214, 54, 80, 8, S::VCenter},
    {K::ComboBox, k834Combos[10], L"", 297, 52, 94, 12, S::Group},
    {K::GroupBox, 1184, L"Visual Alert", 212, 70, 182, 96, S::None},
    {K::Label, IDC_STATIC, L"Status", 219, 86, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[11], L"", 297, 84, 90, 12, S::Group},
    {K::Label, IDC_STATIC, L"Intensity", 219, 102, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[12], L"", 297, 100, 90, 12, S::Group},
    {K::Label, IDC_STATIC, L"Action", 219, 118, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[13], L"", 297, 116, 90, 12, S::Group},
    {K::Label, IDC_STATIC, L"Color", 219, 134, 76, 8, S::VCenter},
    {K::PushButton, k834Colors[1], L"", 297, 131, 50, 14, S::None},
    {K::Label, IDC_STATIC, L"Minimum On Time", 219, 150, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[17], L"", 297, 148, 90, 12, S::Group},
    {K::GroupBox, 1186, L"Audio Alert", 212, 172, 182, 102, S::None},
    {K::Label, IDC_STATIC, L"Status", 219, 188, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[14], L"", 297, 186, 90, 12, S::Group},
    {K::Label, IDC_STATIC, L"Action", 219, 204, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[15], L"", 297, 202, 90, 12, S::Group},
    {K::Label, IDC_STATIC, L"On Delay", 219, 220, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[18], L"", 297, 218, 90, 12, S::Group},
    {K::Label, k834AudioMinimumLabels[1], L"Minimum On Time", 219, 236, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[19], L"", 297, 234, 90, 12, S::Group},
    {K::Label, IDC_STATIC, L"Line Out", 219, 252, 76, 8, S::VCenter},
    {K::ComboBox, k834Combos[16], L"", 297, 250, 90, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice834Template, L"Dialog", 406, 288, kControls};

}  // namespace

// Registers template 143. The combo boxes are not placed in index order, so read the index and not
// the position: down mode 1's column the indices run 0, 1, 2, 3, 7, 4, 5, 8, 9, 6. An index plus 4
// is the row of the device list, and mode 2 uses mode 1's index plus 10. The visual "Minimum On
// Time" is k834Combos[7], id 1158, row 11, for mode 1, and k834Combos[17], id 1167, row 21, for
// mode 2. Sorting the array by screen position would tie combo boxes to the wrong settings.
int registerDevice834Dialog() {
    // Mode 2's half repeats mode 1's, shifted right by 200 (7 to 207, 97 to 297), so a layout
    // change belongs in both halves. The size is 207 + 192 + 7 = 406 by 39 + 242 + 7 = 288. Many
    // captions share IDC_STATIC and cannot be told apart by id; the two audio "Minimum On Time"
    // labels have ids of their own, which code needs in order to exchange them. The colour buttons
    // start with no text.
    registerDialogTemplate(kTemplate);
    // Returns 143 from the constant that also heads kTemplate, so changing the number in the
    // header changes both together.
    return kDevice834Template;
}
