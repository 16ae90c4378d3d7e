#pragma once

// The two gain-control kinds of the microphone-preamp strip:
// - DialogSlider: a vertical track bar that runs upside down (the value v sits at slider
//   position minimum + maximum - v, so the highest value is at the top), with labels for its
//   maximum, centre and minimum; the owner routes its scroll notifications (ScrollCode) to
//   the strip;
// - DialogScrollGain: the gain's text field with its step-up and step-down buttons; the strip
//   writes its text.

#include <QAbstractSlider>
#include <QPointer>

#include "ui/controls/dialog_control.h"

class DialogScrollGain : public DialogControl {
public:
    void attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type, int settingId,
                ControlState initial, SettingsKey key = {}) override;
    void setState(ControlState state) override;
    // Binds the text field of `id` and moves the value text.
    void exchange(DataExchange& exchange, int id) override;
    void exchangeButtons(DataExchange& exchange, int upId, int downId);

    QWidget* edit() const { return edit_; }

private:
    QPointer<QWidget> edit_;
    QPointer<QWidget> up_;
    QPointer<QWidget> down_;
};

class DialogSlider : public DialogControl {
public:
    void attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type, int settingId,
                ControlState initial, SettingsKey key = {}) override;
    // Binds the track bar of `id` and moves the slider position.
    void exchange(DataExchange& exchange, int id) override;
    // Binds the maximum, centre and minimum labels (IDC_STATIC: none).
    void exchangeScaleLabels(DataExchange& exchange, int maximumId, int centreId, int minimumId);

    // Stores the range; the track bar takes it and the labels show it ("%d"); the centre
    // label shows only for a range symmetric about 0.
    void setRange(int minimum, int maximum);
    // Puts the thumb on a value (position minimum + maximum - value) and shows it.
    void setPosition(int value);

    QAbstractSlider* trackBar() const { return trackBar_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    int sliderPosition = 0;

private:
    QPointer<QAbstractSlider> trackBar_;
    QPointer<QWidget> maximumLabel_;
    QPointer<QWidget> centreLabel_;
    QPointer<QWidget> minimumLabel_;
    int minimum_ = 0;
    int maximum_ = 100;
};
