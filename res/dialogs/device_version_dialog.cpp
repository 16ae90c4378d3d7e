// Template 132: the version box.

#include "res/dialogs/device_boxes.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, kBoxGroupFirst, L"Device Information", 7, 7, 226, 76, S::None},
    {K::Label, kVersionName, L"", 14, 20, 212, 8, S::None},
    {K::Label, kVersionProduct, L"", 14, 32, 212, 8, S::None},
    {K::Label, kVersionFirmware, L"", 14, 44, 212, 8, S::None},
    {K::Label, kVersionExtra1, L"", 14, 56, 212, 8, S::None},
    {K::Label, kVersionExtra2, L"", 14, 68, 212, 8, S::None},
    {K::GroupBox, kVersionDanteGroup, L"Dante Information", 7, 89, 226, 76, S::None},
    {K::Label, kVersionModel, L"", 14, 102, 212, 8, S::None},
    {K::Label, kVersionProductVersion, L"", 14, 114, 212, 8, S::None},
    {K::Label, kVersionSoftwareVersion, L"", 14, 126, 212, 8, S::None},
    {K::Label, kVersionExtra3, L"", 14, 138, 212, 8, S::None},
    {K::Label, kVersionExtra4, L"", 14, 150, 212, 8, S::None},
    {K::DefPushButton, IDOK, L"OK", 183, 172, 50, 14, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDeviceVersionTemplate, L"Device Version and Information", 240,
                                   193, kControls};

}  // namespace

// Each of the two boxes holds five lines, 12 units apart, the first 13 units below the box's top;
// in the lower box, at 89, they run from 102 to 150. The line ids do not follow the row order: the
// upper box reads 1084, 1075, 1077, 1089, 1434 from top to bottom. Code that fills the lines has
// to name each id and cannot count up from the first. All ten start empty.
void registerDeviceVersionDialog() {
    registerDialogTemplate(kTemplate);
}
