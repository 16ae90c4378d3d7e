#pragma once

// DialogPicture: shows a setting as one of a list of bitmaps (one resource id per option
// index), optionally with a second picture that shows the other of the first two bitmaps
// (two-picture lamps), and a bitmap for the disabled state. Pictures never send. In toggle
// mode 1 toggleLocalFlag flips between the first two bitmaps (blinking).

#include <QLabel>
#include <QPointer>
#include <vector>

#include "ui/controls/dialog_control.h"

class DialogPicture : public DialogControl {
public:
    void attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type, int settingId,
                ControlState initial, SettingsKey key = {}) override;
    void setState(ControlState state) override;
    void refreshFromSetting() override;
    void commitUserChange() override;
    int toggleLocalFlag() override;
    void exchange(DataExchange& exchange, int id) override;
    // Binds the second picture.
    void exchangeSecond(DataExchange& exchange, int id);

    void addBitmap(int resourceId);
    void setDisabledBitmap(int resourceId);
    void selectBitmap(int index, bool force);
    // Shows the bitmap of position `index` (and the other one in the second picture).
    void show(int index);

private:
    void showResource(QLabel* picture, int resourceId);

    QPointer<QLabel> picture_;
    QPointer<QLabel> second_;
    std::vector<int> bitmaps_;
    int disabledBitmap_ = 0;
};
