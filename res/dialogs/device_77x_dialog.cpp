// Template 144: the window of the intercom beltpacks 770A and 778A.

#include "res/dialogs/device_77x_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k77xMicGroup, L"Microphone Input", 7, 7, 110, 100, S::None},
    {K::CheckBox, k77xPower, L"Electret Power", 16, 22, 90, 10, S::Group},
    {K::Label, k77xGainLabel, L"Gain", 16, 40, 40, 8, S::None},
    {K::RadioButton, k77xGainRadios[0], L"48 dB", 26, 54, 60, 10, S::Group},
    {K::RadioButton, k77xGainRadios[1], L"42 dB", 26, 66, 60, 10, S::None},
    {K::RadioButton, k77xGainRadios[2], L"33 dB", 26, 78, 60, 10, S::None},
    {K::RadioButton, k77xGainRadios[3], L"22 dB", 26, 90, 60, 10, S::None},

    {K::GroupBox, k77xHeadphoneGroup, L"Headphone Output", 124, 7, 454, 47, S::None},
    {K::Label, k77xRouteLabels[0], L"Channel 1 Input Routes to", 131, 22, 100, 8, S::VCenter},
    {K::ComboBox, k77xRoutes[0], L"", 234, 20, 110, 12, S::Group},
    {K::Label, k77xRouteLabels[1], L"Channel 2 Input Routes to", 131, 38, 100, 8, S::VCenter},
    {K::ComboBox, k77xRoutes[1], L"", 234, 36, 110, 12, S::Group},
    {K::Label, k77xRouteLabels[2], L"Channel 3 Input Routes to", 358, 22, 100, 8, S::VCenter},
    {K::ComboBox, k77xRoutes[2], L"", 461, 20, 110, 12, S::Group},
    {K::Label, k77xRouteLabels[3], L"Channel 4 Input Routes to", 358, 38, 100, 8, S::VCenter},
    {K::ComboBox, k77xRoutes[3], L"", 461, 36, 110, 12, S::Group},

    {K::GroupBox, IDC_STATIC, L"Sidetone", 124, 60, 227, 31, S::None},
    {K::Label, k77xSidetoneLabel, L"Level", 131, 75, 100, 8, S::VCenter},
    {K::ComboBox, k77xSidetone, L"", 234, 73, 110, 12, S::Group},

    {K::GroupBox, k77xButtonGroup, L"Button Operation", 124, 97, 454, 47, S::None},
    {K::Label, k77xButtonLabels[0], L"Channel 1", 131, 112, 100, 8, S::VCenter},
    {K::ComboBox, k77xButtons[0], L"", 234, 110, 110, 12, S::Group},
    {K::Label, k77xButtonLabels[1], L"Channel 2", 131, 128, 100, 8, S::VCenter},
    {K::ComboBox, k77xButtons[1], L"", 234, 126, 110, 12, S::Group},
    {K::Label, k77xButtonLabels[2], L"Channel 3", 358, 112, 100, 8, S::VCenter},
    {K::ComboBox, k77xButtons[2], L"", 461, 110, 110, 12, S::Group},
    {K::Label, k77xButtonLabels[3], L"Channel 4", 358, 128, 100, 8, S::VCenter},
    {K::ComboBox, k77xButtons[3], L"", 461, 126, 110, 12, S::Group},

    {K::GroupBox, k77xSystemGroup, L"System", 7, 150, 344, 79, S::None},
    {K::Label, k77xSystemLabels[0], L"Mic Kill", 14, 165, 100, 8, S::VCenter},
    {K::ComboBox, k77xSystem[0], L"", 117, 163, 110, 12, S::Group},
    {K::Label, k77xSystemLabels[1], L"Call Indication", 14, 181, 100, 8, S::VCenter},
    {K::ComboBox, k77xSystem[1], L"", 117, 179, 110, 12, S::Group},
    {K::Label, k77xSystemLabels[2], L"Remote Control In 1", 14, 197, 100, 8, S::VCenter},
    {K::ComboBox, k77xSystem[2], L"", 117, 195, 110, 12, S::Group},
    {K::Label, k77xSystemLabels[3], L"Remote Control In 2", 14, 213, 100, 8, S::VCenter},
    {K::ComboBox, k77xSystem[3], L"", 117, 211, 110, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice77xTemplate, L"Dialog", 585, 236, kControls};

}  // namespace

// Puts template 144 into the registry. Nothing here does that at start-up, so this call has to
// come before a window can be built from the template. The id arrays are indexed by channel and
// the ids follow no sequence: channel 3's button combo is k77xButtons[2] = 1191, but channel 4's
// is k77xButtons[3] = 1160. Take an id from its array, not by adding to a neighbour's.
int registerDevice77xDialog() {
    // The window size in kTemplate follows from the frames plus a margin of 7. The headphone frame
    // ends at 124 + 454 = 578, which gives the width 585, and the System frame ends at 150 + 79 =
    // 229, which gives the height 236. A frame that grows needs the size changed with it. Channels
    // 3 and 4 sit 227 to the right of channels 1 and 2 (131 to 358, 234 to 461).
    registerDialogTemplate(kTemplate);
    // This is the same constant that kTemplate is built with, so the id handed back and the id
    // registered cannot drift apart.
    return kDevice77xTemplate;
}
