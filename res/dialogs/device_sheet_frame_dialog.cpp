// Template 104: the frame of a sheet device window.

#include "res/dialogs/device_sheet_frame_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

constexpr DialogTemplate kTemplate{kDeviceSheetFrameTemplate, L"Dialog", 20, 20, {}};

}  // namespace

int registerDeviceSheetFrameDialog() {
    registerDialogTemplate(kTemplate);
    return kDeviceSheetFrameTemplate;
}
