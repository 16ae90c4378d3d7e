#pragma once

// The status-lamp windows of the IFB interface 871D (DeviceDlg871D, template 221) and the
// intercom interfaces 872DR (DeviceDlg872DR, template 193) and 872DC (DeviceDlg872DC, template
// 198). Their lamps show status settings; a lamp blinks (its first two bitmaps in turn, every
// half second) while its status asks for it. The 872 windows also grey a channel's "Auto Null"
// switch, and store it as off, while its party line is not active.

#include <array>
#include <functional>
#include <span>

#include "ui/controls/dialog_check_box.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_picture.h"
#include "ui/models/table_window.h"

// What the three share: the lamps' blinking driven by the base's half-second hook.
class StatusLampWindow : public TableWindow {
public:
    StatusLampWindow(int templateId, QWidget* parent, std::span<DialogPicture> lamps);

    // Every half second while a lamp blinks: each blinking lamp shows its other bitmap.
    void onHalfSecond() override;

protected:
    // Sets each lamp blinking or steady, and the half-second hook on while any blinks.
    void setBlinking(std::span<const bool> blinking);
    // States the lamps over the status list with their labels and frame; `bitmaps(k)` gives
    // lamp k's bitmaps, added before binding.
    void stateLamps(std::span<const int> ids, std::span<const int> labels, int groupBox,
                    std::function<std::span<const int>(std::size_t)> bitmaps);

private:
    std::span<DialogPicture> lamps_;
};

class DeviceDlg871D : public StatusLampWindow {
public:
    explicit DeviceDlg871D(QWidget* parent = nullptr);

    std::array<DialogPicture, 2> lamps;  // output 1 and 2 power (status rows 0 and 1)

private:
    void applyStatusRule();
};

// The template ids of a party-line window's switches and lamps.
struct PartyLineIds {
    std::span<const int> switches;
    std::span<const int> switchLabels;
    std::span<const int> lamps;
    std::span<const int> lampLabels;
    int lampGroup;
};

// What the two 872 windows share: push-like switches and choices over the system list (the
// choices after the switches), lamps over the status list, and the status rule after each
// status change.
class PartyLineWindow : public StatusLampWindow {
protected:
    PartyLineWindow(int templateId, QWidget* parent, std::span<DialogCheckBox> switches,
                    std::span<DialogComboBox> choices, std::span<DialogPicture> lamps,
                    const PartyLineIds& ids);
    // Lamp k's bitmaps: a party-line lamp grey, green, green; a call light grey, orange.
    virtual bool isCallLight(std::size_t lamp) const = 0;
    virtual void applyStatusRule() = 0;
};

class DeviceDlg872DR : public PartyLineWindow {
public:
    explicit DeviceDlg872DR(QWidget* parent = nullptr);

    std::array<DialogCheckBox, 2> switches;  // local power, auto null (system rows 0 and 1)
    std::array<DialogComboBox, 2> choices;   // call light support, PL active detection
    std::array<DialogPicture, 3> lamps;      // PL active, call light ch 1 and ch 2

private:
    bool isCallLight(std::size_t lamp) const override { return lamp > 0; }
    void applyStatusRule() override;

    bool autoNullEnabledA_ = true;
};

class DeviceDlg872DC : public PartyLineWindow {
public:
    explicit DeviceDlg872DC(QWidget* parent = nullptr);

    std::array<DialogCheckBox, 4> switches;  // local power A, B, auto null A, B
    std::array<DialogComboBox, 2> choices;   // call light support, PL active detection
    std::array<DialogPicture, 4> lamps;      // PL active A, B, call light A, B

private:
    bool isCallLight(std::size_t lamp) const override { return lamp > 1; }
    void applyStatusRule() override;

    bool autoNullEnabledA_ = true;
    bool autoNullEnabledB_ = true;
};
