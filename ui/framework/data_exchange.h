#pragma once

// Dialog data exchange: moves values between a window's member variables and its controls in
// one direction. A window lists its exchanges in its doDataExchange (DialogCore), which
// updateData(save) runs: save false loads the variables into the controls, save true stores
// the controls' state into the variables.
//
// A control id the window does not have, or a control of another kind, is a fault of the
// window: the exchange leaves the variable and the control as they are, traces the id and
// makes updateData return false.

#include <initializer_list>
#include <span>
#include <string>

class DialogCore;
class QAbstractButton;
class QWidget;

class DataExchange {
public:
    DataExchange(DialogCore& window, bool save) : window_(window), save_(save) {}

    bool isSaving() const { return save_; }
    // False once an exchange found no control of its id and kind.
    bool ok() const { return ok_; }
    DialogCore& window() const { return window_; }

    // Index of the selected combo-box entry; -1 for none.
    void comboIndex(int id, int& index);
    // Check state of a check box or push-like check box: 0 off, 1 on, 2 indeterminate.
    void check(int id, int& state);
    // Index in `ids` of the first checked radio button; -1 when none is checked. Loading -1
    // clears every button of the list.
    void radio(std::span<const int> ids, int& index);
    void radio(std::initializer_list<int> ids, int& index) {
        radio(std::span<const int>(ids.begin(), ids.size()), index);
    }
    // Position of a slider.
    void sliderPosition(int id, int& position);
    // Text of an edit, label, button or group box.
    void text(int id, std::wstring& text);
    // The control itself (to attach an object to it); null when the window has no such id.
    QWidget* control(int id);

private:
    template <class Widget>
    Widget* find(int id, const char* kind);
    void fail(int id, const char* kind);

    DialogCore& window_;
    bool save_;
    bool ok_ = true;
};

// Checks or clears a radio button or check box, also the checked button of an exclusive group.
void setButtonChecked(QAbstractButton* button, bool checked);
