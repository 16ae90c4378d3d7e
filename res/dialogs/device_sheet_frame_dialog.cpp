// Templates 104, 147, 163 and 171: the frames of the sheet device windows.

#include "res/dialogs/device_sheet_frame_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

// The 20 by 20 size is only a placeholder, since the frame is resized to its sheet's page.
constexpr DialogTemplate kTemplates[] = {
    {kDeviceSheetFrameTemplate, L"Dialog", 20, 20, {}},
    {kDevice71xFrameTemplate, L"Dialog", 20, 20, {}},
    {kDevice65xFrameTemplate, L"Dialog", 20, 20, {}},
    {kDevice616FrameTemplate, L"Dialog", 20, 20, {}},
};

}  // namespace

// The argument does not select what is registered: passing 163 still registers 104, 147, 163 and
// 171, then gives 163 back. It is not checked against the table, so the caller must pass one of
// the four ids.
int registerDeviceSheetFrameDialog(int templateId) {
    for (const DialogTemplate& dialogTemplate : kTemplates) {
        registerDialogTemplate(dialogTemplate);
    }
    return templateId;
}
