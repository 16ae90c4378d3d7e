#pragma once

// DeviceDlg853x: the window of the leader clocks 8534A and 8537 (template 196): eight read-only
// status boxes over the device's status list, the system timing and the Dante sync status. The
// four PTP boxes show their text in bold while their status has option index 7.

#include <array>

#include "ui/controls/dialog_text_boxes.h"
#include "ui/models/table_window.h"

class DeviceDlg853x : public TableWindow {
public:
    explicit DeviceDlg853x(QWidget* parent = nullptr);

    // The option index at which a PTP status is shown in bold.
    static constexpr int kPtpBoldIndex = 7;

    std::array<DialogStatusBox, 8> status;  // status rows 0 to 7

protected:
    void bindMore() override;
};
