// Templates 199 ("General") and 200 ("GPO") of the audio interface 878D.

#include "res/dialogs/device_878d_dialogs.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kGeneral[] = {
    {K::GroupBox, k878DLevelsGroup, L"Nominal Levels", 7, 7, 260, 50, S::None},
    {K::Label, k878DLevelLabels[0], L"Analog Line Inputs", 14, 22, 110, 8, S::VCenter},
    {K::ComboBox, k878DLevels[0], L"", 130, 20, 130, 12, S::Group},
    {K::Label, k878DLevelLabels[1], L"Analog Line Outputs", 14, 38, 110, 8, S::VCenter},
    {K::ComboBox, k878DLevels[1], L"", 130, 36, 130, 12, S::Group},

    {K::GroupBox, k878DSourceGroup, L"Source Configuration", 7, 63, 260, 82, S::None},
    {K::Label, k878DBusLabels[0], L"Analog Line Output Ch 1", 14, 78, 110, 8, S::VCenter},
    {K::ComboBox, k878DBuses[0], L"", 130, 76, 130, 12, S::Group},
    {K::Label, k878DBusLabels[1], L"Analog Line Output Ch 2", 14, 94, 110, 8, S::VCenter},
    {K::ComboBox, k878DBuses[1], L"", 130, 92, 130, 12, S::Group},
    {K::Label, k878DBusLabels[2], L"Dante Transmitter Ch 1", 14, 110, 110, 8, S::VCenter},
    {K::ComboBox, k878DBuses[2], L"", 130, 108, 130, 12, S::Group},
    {K::Label, k878DBusLabels[3], L"Dante Transmitter Ch 2", 14, 126, 110, 8, S::VCenter},
    {K::ComboBox, k878DBuses[3], L"", 130, 124, 130, 12, S::Group},
};

// The source box has the id 1818 here and on the General page, with another size and other
// contents, so it must be looked up on the right page. The on/off buttons are check boxes drawn as
// push buttons, and their caption "Off" is just the starting text. They are 14 units high, so
// their rows lie 20 apart instead of 16: the first ends at 90 and the next starts at 96.
constexpr ControlTemplate kGpo[] = {
    {K::GroupBox, k878DSourceGroup, L"Source Configuration", 7, 7, 260, 50, S::None},
    {K::Label, k878DGpoSourceLabels[0], L"GPO 1", 14, 22, 110, 8, S::VCenter},
    {K::ComboBox, k878DGpoSources[0], L"", 130, 20, 130, 12, S::Group},
    {K::Label, k878DGpoSourceLabels[1], L"GPO 2", 14, 38, 110, 8, S::VCenter},
    {K::ComboBox, k878DGpoSources[1], L"", 130, 36, 130, 12, S::Group},

    {K::GroupBox, k878DButtonGroup, L"On/Off Buttons", 7, 63, 260, 54, S::None},
    {K::Label, k878DGpoButtonLabels[0], L"GPO 1", 14, 78, 110, 8, S::VCenter},
    {K::CheckBox, k878DGpoButtons[0], L"Off", 130, 76, 50, 14, S::PushLike | S::Group},
    {K::Label, k878DGpoButtonLabels[1], L"GPO 2", 14, 98, 110, 8, S::VCenter},
    {K::CheckBox, k878DGpoButtons[1], L"Off", 130, 96, 50, 14, S::PushLike | S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplates[] = {
    {kDevice878DGeneralTemplate, L"General", 274, 152, kGeneral},
    {kDevice878DGpoTemplate, L"GPO", 274, 152, kGpo},
};

}  // namespace

// Registers both pages in table order, General and then GPO. Both are 274 by 152, a size set by
// the General page, whose lower box ends at 63 + 82 = 145 before the margin of 7. The GPO controls
// end at 117 and leave the rest of their page empty.
void registerDevice878DDialogs() {
    for (const DialogTemplate& dialogTemplate : kTemplates) {
        // Passes the static array element by reference, so what the registry receives outlives the
        // loop.
        registerDialogTemplate(dialogTemplate);
    }
}
