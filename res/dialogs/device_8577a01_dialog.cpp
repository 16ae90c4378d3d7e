// Template 210: the window of the intercom audio engine 8577A-01; templates 211 and 212: the
// engine pages of the 8577A-02.

#include "res/dialogs/device_8577a01_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k8577GroupBox, L"Group Configuration", 7, 7, 272, 182, S::None},
    {K::Label, k8577ChannelsPerGroupLabel, L"Channels Per Group", 14, 22, 90, 8, S::VCenter},
    {K::Edit, k8577ChannelsPerGroup, L"", 108, 20, 164, 12, S::ReadOnly},
    {K::Label, k8577LetterCaption, L"Group", 14, 42, 30, 8, S::None},
    {K::Label, k8577LabelCaption, L"Group Label", 48, 42, 100, 8, S::None},
    {K::Label, k8577ModeCaption, L"Operating Mode", 152, 42, 120, 8, S::None},
    {K::Edit, k8577Letters[0], L"", 14, 54, 30, 12, S::ReadOnly},
    {K::Edit, k8577Labels[0], L"", 48, 54, 100, 12, S::ReadOnly},
    {K::Edit, k8577Modes[0], L"", 152, 54, 120, 12, S::ReadOnly},
    {K::Edit, k8577Letters[1], L"", 14, 70, 30, 12, S::ReadOnly},
    {K::Edit, k8577Labels[1], L"", 48, 70, 100, 12, S::ReadOnly},
    {K::Edit, k8577Modes[1], L"", 152, 70, 120, 12, S::ReadOnly},
    {K::Edit, k8577Letters[2], L"", 14, 86, 30, 12, S::ReadOnly},
    {K::Edit, k8577Labels[2], L"", 48, 86, 100, 12, S::ReadOnly},
    {K::Edit, k8577Modes[2], L"", 152, 86, 120, 12, S::ReadOnly},
    {K::Edit, k8577Letters[3], L"", 14, 102, 30, 12, S::ReadOnly},
    {K::Edit, k8577Labels[3], L"", 48, 102, 100, 12, S::ReadOnly},
    {K::Edit, k8577Modes[3], L"", 152, 102, 120, 12, S::ReadOnly},
    {K::Edit, k8577Letters[4], L"", 14, 118, 30, 12, S::ReadOnly},
    {K::Edit, k8577Labels[4], L"", 48, 118, 100, 12, S::ReadOnly},
    {K::Edit, k8577Modes[4], L"", 152, 118, 120, 12, S::ReadOnly},
    {K::Edit, k8577Letters[5], L"", 14, 134, 30, 12, S::ReadOnly},
    {K::Edit, k8577Labels[5], L"", 48, 134, 100, 12, S::ReadOnly},
    {K::Edit, k8577Modes[5], L"", 152, 134, 120, 12, S::ReadOnly},
    {K::Edit, k8577Letters[6], L"", 14, 150, 30, 12, S::ReadOnly},
    {K::Edit, k8577Labels[6], L"", 48, 150, 100, 12, S::ReadOnly},
    {K::Edit, k8577Modes[6], L"", 152, 150, 120, 12, S::ReadOnly},
    {K::Edit, k8577Letters[7], L"", 14, 166, 30, 12, S::ReadOnly},
    {K::Edit, k8577Labels[7], L"", 48, 166, 100, 12, S::ReadOnly},
    {K::Edit, k8577Modes[7], L"", 152, 166, 120, 12, S::ReadOnly},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice8577A01Template, L"Dialog", 286, 196, kControls};
// Both pages use the control table of template 210 and differ from it just in id and title, so a
// change to kControls alters all three windows. The control ids are the same on both pages too:
// 1882 is the letter box of group A on engine 1 and on engine 2, so a control must be looked up
// within its own page.
constexpr DialogTemplate kEnginePages[] = {
    {kDevice8577A02Engine1Template, L"Audio Engine 1", 286, 196, kControls},
    {kDevice8577A02Engine2Template, L"Audio Engine 2", 286, 196, kControls},
};

}  // namespace

// Registers the single-engine window alone; the engine pages need their own call, and neither call
// depends on the other having run. The size leaves a margin of 7 around the group box: 7 + 272 + 7
// = 286 and 7 + 182 + 7 = 196. The row of group H starts at 54 + 7 * 16 = 166 and ends at 178,
// inside the box, which ends at 189.
int registerDevice8577A01Dialog() {
    registerDialogTemplate(kTemplate);
    return kDevice8577A01Template;
}

// Returns nothing because there are two ids; callers use the two engine template constants
// instead.
void registerDevice8577A02Dialogs() {
    for (const DialogTemplate& page : kEnginePages) {
        // The loop variable is a reference, so the registry is given the static array element
        // itself and not a copy that would end with each pass.
        registerDialogTemplate(page);
    }
}
