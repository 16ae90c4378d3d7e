// Template 173: the window of the xBeam interface, sixteen level meters in two rows.

#include "res/dialogs/device_xbeam_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, kXBeamFirstGroup + 0, L"Mic 01", 7, 7, 36, 100, S::None},
    {K::Custom, kXBeamMeters[0], L"", 20, 21, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 1, L"Mic 02", 47, 7, 36, 100, S::None},
    {K::Custom, kXBeamMeters[1], L"", 60, 21, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 2, L"Mic 03", 87, 7, 36, 100, S::None},
    {K::Custom, kXBeamMeters[2], L"", 100, 21, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 3, L"Mic 04", 127, 7, 36, 100, S::None},
    {K::Custom, kXBeamMeters[3], L"", 140, 21, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 4, L"Mic 05", 167, 7, 36, 100, S::None},
    {K::Custom, kXBeamMeters[4], L"", 180, 21, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 5, L"Mic 06", 207, 7, 36, 100, S::None},
    {K::Custom, kXBeamMeters[5], L"", 220, 21, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 6, L"Mic 07", 247, 7, 36, 100, S::None},
    {K::Custom, kXBeamMeters[6], L"", 260, 21, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 7, L"Mic 08", 287, 7, 36, 100, S::None},
    {K::Custom, kXBeamMeters[7], L"", 300, 21, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 8, L"Mic 09", 7, 113, 36, 100, S::None},
    {K::Custom, kXBeamMeters[8], L"", 20, 127, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 9, L"Mic 10", 47, 113, 36, 100, S::None},
    {K::Custom, kXBeamMeters[9], L"", 60, 127, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 10, L"Mic 11", 87, 113, 36, 100, S::None},
    {K::Custom, kXBeamMeters[10], L"", 100, 127, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 11, L"Mic 12", 127, 113, 36, 100, S::None},
    {K::Custom, kXBeamMeters[11], L"", 140, 127, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 12, L"Mic 13", 167, 113, 36, 100, S::None},
    {K::Custom, kXBeamMeters[12], L"", 180, 127, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 13, L"Mic 14", 207, 113, 36, 100, S::None},
    {K::Custom, kXBeamMeters[13], L"", 220, 127, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 14, L"Mic 15", 247, 113, 36, 100, S::None},
    {K::Custom, kXBeamMeters[14], L"", 260, 127, 10, 80, S::None},
    {K::GroupBox, kXBeamFirstGroup + 15, L"Mic 16", 287, 113, 36, 100, S::None},
    {K::Custom, kXBeamMeters[15], L"", 300, 127, 10, 80, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDeviceXBeamTemplate, L"Dialog", 330, 220, kControls};

}  // namespace

// The positions follow a grid of eight columns and two rows. For index n the group box lies at x =
// 7 + 40 * (n % 8) and y = 7 + 106 * (n / 8), with its meter 13 units further right and 14 further
// down. "Mic 12" is index 11, so column 3 of the second row: box at 127, 113 and meter at 140,
// 127.
int registerDeviceXBeamDialog() {
    // A group box id is 1578 + n, but a meter id has to come from kXBeamMeters: the first five go
    // up in steps of two (1558 to 1566) and the rest in steps of one, so index 5 is 1567 and not
    // 1568. The entries are written out one by one, so raising kXBeamMeterCount adds no meter
    // here; it would only leave zero ids at the end of that array.
    registerDialogTemplate(kTemplate);
    return kDeviceXBeamTemplate;
}
