// Template 196: the window of the leader clocks 8534A and 8537.

#include "res/dialogs/device_853x_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k853xTimingGroup, L"System Timing", 7, 7, 246, 82, S::None},
    {K::Label, k853xStatusLabels[0], L"Current Clock Source", 14, 22, 96, 8, S::VCenter},
    {K::Edit, k853xStatus[0], L"", 114, 20, 132, 12, S::ReadOnly},
    {K::Label, k853xStatusLabels[1], L"Sync Input Status", 14, 38, 96, 8, S::VCenter},
    {K::Edit, k853xStatus[1], L"", 114, 36, 132, 12, S::ReadOnly},
    {K::Label, k853xStatusLabels[2], L"Sync Input Type", 14, 54, 96, 8, S::VCenter},
    {K::Edit, k853xStatus[2], L"", 114, 52, 132, 12, S::ReadOnly},
    {K::Label, k853xStatusLabels[7], L"GNSS Status", 14, 70, 96, 8, S::VCenter},
    {K::Edit, k853xStatus[7], L"", 114, 68, 132, 12, S::ReadOnly},

    {K::GroupBox, k853xSyncGroup, L"Dante Sync Status", 7, 95, 246, 82, S::None},
    {K::Label, k853xStatusLabels[3], L"Primary PTPv1", 14, 110, 96, 8, S::VCenter},
    {K::Edit, k853xStatus[3], L"", 114, 108, 132, 12, S::ReadOnly},
    {K::Label, k853xStatusLabels[4], L"Primary PTPv2", 14, 126, 96, 8, S::VCenter},
    {K::Edit, k853xStatus[4], L"", 114, 124, 132, 12, S::ReadOnly},
    {K::Label, k853xStatusLabels[5], L"Secondary PTPv1", 14, 142, 96, 8, S::VCenter},
    {K::Edit, k853xStatus[5], L"", 114, 140, 132, 12, S::ReadOnly},
    {K::Label, k853xStatusLabels[6], L"Secondary PTPv2", 14, 158, 96, 8, S::VCenter},
    {K::Edit, k853xStatus[6], L"", 114, 156, 132, 12, S::ReadOnly},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice853xTemplate, L"Dialog", 260, 184, kControls};

}  // namespace

// The index into k853xStatus and k853xStatusLabels is the row of the status list, not the place on
// screen. Row 7, the GNSS status, is drawn fourth in the upper box at y 68, right after row 2 at y
// 52, while rows 3 to 6 fill the lower box. Sorting the id arrays by screen position would put
// values beside the wrong captions.
int registerDevice853xDialog() {
    // The value boxes are all read-only and start empty, so registering the layout supplies no
    // status text. The height of 184 is the end of the lower box, 95 + 82 = 177, plus a margin of
    // 7.
    registerDialogTemplate(kTemplate);
    return kDevice853xTemplate;
}
