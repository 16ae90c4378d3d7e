/*
 * Runs the gain's text field with its step buttons, and the track bar with its scale labels. Both
 * kinds pass their own widget to attachTo, so exchange should bind that widget before attach for
 * it to become the control window. The slider keeps its range and inverted position in fields,
 * which the data exchange moves to and from the track bar.
 */
#include "ui/controls/dialog_slider.h"

#include <QSignalBlocker>
#include <string>

#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/widget_text.h"

// --- DialogScrollGain ----------------------------------------------------------------------

void DialogScrollGain::attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                              int settingId, ControlState initial, SettingsKey key) {
    attachTo(edit_, owner, device, type, settingId, initial, key);
}

void DialogScrollGain::setState(ControlState state) {
    // Without a control window the state is only stored and applied to the field, so no value is
    // loaded from the setting and valueText stays as it was written.
    if (controlWindow() != nullptr) {
        DialogControl::setState(state);
    } else {
        storeState(state);
        applyState(edit_, state);
    }
    applyState(up_, state);
    applyState(down_, state);
}

void DialogScrollGain::exchange(DataExchange& exchange, int id) {
    if (edit_ == nullptr) edit_ = exchange.control(id);
    exchange.text(id, valueText);
}

void DialogScrollGain::exchangeButtons(DataExchange& exchange, int upId, int downId) {
    if (up_ == nullptr) up_ = exchange.control(upId);
    if (down_ == nullptr) down_ = exchange.control(downId);
}

// --- DialogSlider ----------------------------------------------------------------------------

void DialogSlider::attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                          int settingId, ControlState initial, SettingsKey key) {
    attachTo(trackBar_, owner, device, type, settingId, initial, key);
}

void DialogSlider::exchange(DataExchange& exchange, int id) {
    if (trackBar_ == nullptr) {
        trackBar_ = qobject_cast<QAbstractSlider*>(exchange.control(id));
        if (trackBar_ != nullptr) {
            // Changing the range can move the thumb and emit valueChanged, which would look like a
            // user's scroll.
            const QSignalBlocker block(trackBar_);
            // The range has to be in place before the position is moved below, because the bar
            // clamps positions to its range.
            trackBar_->setRange(minimum_, maximum_);
        }
    }
    exchange.sliderPosition(id, sliderPosition);
}

void DialogSlider::exchangeScaleLabels(DataExchange& exchange, int maximumId, int centreId,
                                       int minimumId) {
    if (maximumId != IDC_STATIC) maximumLabel_ = exchange.control(maximumId);
    if (centreId != IDC_STATIC) centreLabel_ = exchange.control(centreId);
    if (minimumId != IDC_STATIC) minimumLabel_ = exchange.control(minimumId);
}

void DialogSlider::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // Before binding only the numbers are kept; exchange gives them to the track bar once it is
    // bound.
    if (trackBar_ == nullptr) return;
    {
        const QSignalBlocker block(trackBar_);
        trackBar_->setRange(minimum, maximum);
    }
    setWidgetText(maximumLabel_, std::to_wstring(maximum));
    setWidgetText(minimumLabel_, std::to_wstring(minimum));
    // Shown for -12 to 12, hidden for 0 to 60, where the centre is not 0.
    if (centreLabel_ != nullptr) centreLabel_->setVisible(maximum == -minimum);
}

void DialogSlider::setPosition(int value) {
    // With a range of 0 to 60, value 45 sits at position 15, and the same formula turns 15 back
    // into 45. The result depends on the range, so after setRange the value has to be positioned
    // again.
    sliderPosition = minimum_ + maximum_ - value;
    if (owner() != nullptr) owner()->updateData(false);
}
