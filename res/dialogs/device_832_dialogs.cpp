// Templates 253 ("General") and 254 ("GPO Settings") of the GPO interface 832.

#include "res/dialogs/device_832_dialogs.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kGeneral[] = {
    {K::GroupBox, k832ModeGroup, L"Button Mode", 7, 7, 260, 50, S::None},
    {K::Label, k832ModeLabels[0], L"GPO 1", 14, 22, 110, 8, S::VCenter},
    {K::ComboBox, k832Modes[0], L"", 130, 20, 130, 12, S::Group},
    {K::Label, k832ModeLabels[1], L"GPO 2", 14, 38, 110, 8, S::VCenter},
    {K::ComboBox, k832Modes[1], L"", 130, 36, 130, 12, S::Group},

    {K::GroupBox, k832ButtonGroup, L"Button Control", 7, 63, 260, 54, S::None},
    {K::Label, k832ButtonLabels[0], L"GPO 1", 14, 78, 110, 8, S::VCenter},
    {K::CheckBox, k832Buttons[0], L"Off", 130, 76, 50, 14, S::PushLike | S::Group},
    {K::Label, k832ButtonLabels[1], L"GPO 2", 14, 98, 110, 8, S::VCenter},
    {K::CheckBox, k832Buttons[1], L"Off", 130, 96, 50, 14, S::PushLike | S::Group},

    {K::GroupBox, k832BusGroup, L"Dante Tx Audio Source", 7, 123, 260, 50, S::None},
    {K::Label, k832BusLabels[0], L"Channel 1", 14, 138, 110, 8, S::VCenter},
    {K::ComboBox, k832Buses[0], L"", 130, 136, 130, 12, S::Group},
    {K::Label, k832BusLabels[1], L"Channel 2", 14, 154, 110, 8, S::VCenter},
    {K::ComboBox, k832Buses[1], L"", 130, 152, 130, 12, S::Group},

    {K::GroupBox, k832StatusGroup, L"GPO Status", 7, 179, 260, 46, S::None},
    {K::Label, k832LampLabels[0], L"Channel 1", 14, 198, 50, 8, S::VCenter},
    {K::Picture, k832Lamps[0], L"", 66, 191, 24, 24, S::None},
    {K::Label, k832LampLabels[1], L"Channel 2", 130, 198, 50, 8, S::VCenter},
    {K::Picture, k832Lamps[1], L"", 182, 191, 24, 24, S::None},
};

// The second page keeps the columns of kGeneral, labels at 14 and combo boxes at 130 in a frame
// 260 wide, so both pages come out 274 wide. Only the height differs: one frame of 50 with margins
// of 7 gives 64, against 179 + 46 + 7 = 232. None of its ids occurs in kGeneral.
constexpr ControlTemplate kGpo[] = {
    {K::GroupBox, k832TypeGroup, L"GPO Settings", 7, 7, 260, 50, S::None},
    {K::Label, k832TypeLabels[0], L"GPO 1 Type", 14, 22, 110, 8, S::VCenter},
    {K::ComboBox, k832Types[0], L"", 130, 20, 130, 12, S::Group},
    {K::Label, k832TypeLabels[1], L"GPO 2 Type", 14, 38, 110, 8, S::VCenter},
    {K::ComboBox, k832Types[1], L"", 130, 36, 130, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplates[] = {
    {kDevice832GeneralTemplate, L"General", 274, 232, kGeneral},
    {kDevice832GpoTemplate, L"GPO Settings", 274, 64, kGpo},
};

}  // namespace

// Registers both pages in one call. There are two ids, so it returns neither; callers name the
// pages by kDevice832GeneralTemplate and kDevice832GpoTemplate.
void registerDevice832Dialogs() {
    // The reference binds to the element in kTemplates, which lives as long as the program. A loop
    // variable taken by value would pass a temporary copy that ends with each pass.
    for (const DialogTemplate& dialogTemplate : kTemplates) {
        // Runs twice, for 253 and then for 254. A page added to kTemplates is registered without a
        // change here.
        registerDialogTemplate(dialogTemplate);
    }
}
