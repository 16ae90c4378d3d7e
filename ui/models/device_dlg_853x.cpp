/*
 * Binds a window's read-only boxes to the status list and marks some of them for bold display.
 */
#include "ui/models/device_dlg_853x.h"

#include "res/dialogs/device_853x_dialog.h"

namespace {

constexpr std::size_t kFirstPtpRow = 3;
constexpr std::size_t kLastPtpRow = 6;

}  // namespace

DeviceDlg853x::DeviceDlg853x(QWidget* parent) : TableWindow(registerDevice853xDialog(), parent) {
    table.group(std::span(status), SettingsListType::Status, k853xStatus, k853xStatusLabels,
                k853xTimingGroup);
}

void DeviceDlg853x::bindMore() {
    // Both ends are included, so rows 3, 4, 5 and 6 are marked.
    for (std::size_t k = kFirstPtpRow; k <= kLastPtpRow; ++k) {
        status[k].addBoldValue(kPtpBoldIndex);
    }
}
