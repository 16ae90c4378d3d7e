/*
 * Describes a small prompt dialog as constant data and passes it to the template registry. The
 * prompt, the edit box and the title are empty in the template, so it holds no wording of its own
 * except the button captions.
 */
#include "res/dialogs/get_text_template.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::Label, kGetTextPrompt, L"", 7, 7, 186, 8, S::None},
    {K::Edit, kGetTextEdit, L"", 7, 18, 186, 14, S::None},
    {K::DefPushButton, IDOK, L"OK", 89, 40, 50, 14, S::Group},
    {K::PushButton, IDCANCEL, L"Cancel", 143, 40, 50, 14, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate = {kGetTextDialog, L"", 200, 61, kControls};

}  // namespace

int registerGetTextTemplate() {
    registerDialogTemplate(kTemplate);
    return kTemplate.id;
}
