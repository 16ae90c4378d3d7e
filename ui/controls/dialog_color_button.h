#pragma once

// DialogColorButton: a button that shows a colour setting (0x00BBGGRR, red in the low byte)
// as a swatch; committing lets the user pick a new colour (the colour dialog, shell.h) and
// stores and sends it. A cancelled pick changes nothing.

#include <QPointer>
#include <QPushButton>

#include "ui/controls/dialog_control.h"

class DialogColorButton : public DialogControl {
public:
    void setState(ControlState state) override;
    void refreshFromSetting() override;
    void commitUserChange() override;
    void exchange(DataExchange& exchange, int id) override;

    // Binds without a key (the key stays {-1, -1, -1}); no tool tip.
    void attachColor(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type, int settingId,
                     ControlState initial);

    // The colour the button shows.
    std::uint32_t shownColor() const { return shown_; }

private:
    void showColor(std::uint32_t value);

    QPointer<QPushButton> button_;
    std::uint32_t shown_ = 0;
};
