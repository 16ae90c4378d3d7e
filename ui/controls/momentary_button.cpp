/*
 * Turns Qt's press and release events into two runs of one argument-free command. Whoever handles
 * the command tells a press from a release by reading isPressed, so the flag has to change before
 * each run. On the dialog side createWindow routes the command to the owner's OnCommand, and
 * commitUserChange turns the flag into option 1 or 0.
 */
#include "ui/controls/momentary_button.h"

#include <QMouseEvent>
#include <QPalette>

#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/qt_text.h"

namespace {

const QColor kPressedFace(0x00, 0xFF, 0x00);

}  // namespace

MomentaryButtonCtrl::MomentaryButtonCtrl(const QString& caption, QWidget* parent,
                                         std::function<void()> command)
    : QPushButton(caption, parent),
      command_(std::move(command)),
      savedFace_(palette().color(QPalette::Button)) {
    // In a Qt dialog an auto-default button can be triggered by Enter; this one must not be.
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (command_) command_();
    });
}

QColor MomentaryButtonCtrl::faceColor() const {
    return palette().color(QPalette::Button);
}

void MomentaryButtonCtrl::setFace(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Button, color);
    setPalette(p);
    update();
}

void MomentaryButtonCtrl::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    setFace(kPressedFace);
    QPushButton::mousePressEvent(event);
    if (command_) command_();
}

void MomentaryButtonCtrl::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_;
    // Taken before the base handler runs, since it decides which of the two paths below runs the
    // command.
    const bool inside = hitButton(event->position().toPoint());
    setFace(savedFace_);
    // Cleared before the base call, because that call emits clicked synchronously and the command
    // then has to read "released".
    pressed_ = false;
    // Inside the button the click notification follows and runs the command.
    QPushButton::mouseReleaseEvent(event);
    if (wasPressed && !inside && command_) command_();
    dragged_ = false;
}

void MomentaryButtonCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_) dragged_ = true;
    QPushButton::mouseMoveEvent(event);
}

void DialogMomentaryButton::attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                                   int settingId, ControlState initial, SettingsKey key) {
    attachTo(button_, owner, device, type, settingId, initial, key);
}

void DialogMomentaryButton::createWindow(std::wstring_view caption, QRect rect, QWidget* parent,
                                         int id) {
    HBBaseDlg* window = owner();
    button_ = new MomentaryButtonCtrl(toQString(caption), parent, [window, id] {
        // The command carries only the id, so the owner finds the pressed state through the
        // control.
        if (window != nullptr) window->OnCommand(id, ControlNotify::Clicked);
    });
    button_->setGeometry(rect);
    button_->show();
    if (window != nullptr) window->addItem(id, button_);
    setControlWindow(button_);
}

void DialogMomentaryButton::commitUserChange() {
    optionIndex = button_ != nullptr && button_->isPressed() ? 1 : 0;
    DialogControl::commitUserChange();
}
