#pragma once

// A push button that reports both its press and its release (talk keys, call buttons):
// - MomentaryButtonCtrl: on press its face turns green (0x00FF00) and the window's command
//   runs at once (pressed); on release the face returns and the command runs again (released).
//   A release outside the button runs the command too, so the device never stays "pressed".
// - DialogMomentaryButton: the bound control that owns such a button (createWindow); its
//   commit stores and sends 1 while the button is pressed and 0 after.

#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <functional>

#include "ui/controls/dialog_control.h"

class MomentaryButtonCtrl : public QPushButton {
public:
    MomentaryButtonCtrl(const QString& caption, QWidget* parent, std::function<void()> command);

    bool isPressed() const { return pressed_; }
    bool wasDragged() const { return dragged_; }
    // The face colour now (green while pressed).
    QColor faceColor() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setFace(const QColor& color);

    std::function<void()> command_;
    bool pressed_ = false;
    bool dragged_ = false;
    QColor savedFace_;
};

class DialogMomentaryButton : public DialogControl {
public:
    void attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type, int settingId,
                ControlState initial, SettingsKey key = {}) override;
    // Makes the button as a child of `parent` at a pixel rectangle, registered under `id`
    // in the owner (attach first); its press and release run the owner's command `id`.
    void createWindow(std::wstring_view caption, QRect rect, QWidget* parent, int id) override;
    void commitUserChange() override;

    MomentaryButtonCtrl* button() const { return button_; }

private:
    QPointer<MomentaryButtonCtrl> button_;
};
