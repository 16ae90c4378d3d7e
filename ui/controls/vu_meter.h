#pragma once

// The level meter of one audio channel: a vertical bar with green, yellow and red zones and a
// held peak mark (VUMeterProgressCtrl), a limiter lamp (VUMeterLimiterCtrl) and the bound
// control that owns them (VUMeterCtrl). The meter holds no timer: its window feeds readings
// (showLevel, showLevelBlock) and drives the peak's fall and the block playback from its own
// timer tick with the measured tick length. The arithmetic is in meter_arithmetic.h.

#include <QPointer>
#include <QWidget>
#include <array>

#include "settings/meter_records.h"
#include "ui/controls/dialog_control.h"
#include "ui/controls/meter_arithmetic.h"

class VUMeterProgressCtrl : public QWidget {
public:
    explicit VUMeterProgressCtrl(QWidget* parent = nullptr);

    // Takes the scale from the bar's size; level and peak empty.
    void setUpScale();
    void setLevel(int levelStep, int peakStep);
    // Only the level (block playback): the held peak is not touched.
    void setLevelOnly(int levelStep);
    void decayPeak(int tickMs);

    int levelStep() const { return levelStep_; }
    int heldPeak() const { return peak_.held(); }
    int tickMs() const { return tickMs_; }
    const MeterScale& scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MeterScale scale_;
    PeakHold peak_;
    int levelStep_ = kMeterEmptyStep;
    int tickMs_ = 40;
};

class VUMeterCtrl;

class VUMeterLimiterCtrl : public QWidget {
public:
    VUMeterLimiterCtrl(QWidget* parent, const VUMeterCtrl* meter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const VUMeterCtrl* meter_;
};

class VUMeterCtrl : public DialogControl {
public:
    // Base behaviour, then the scale labels, the lamp and its label follow the state; the bar
    // is repainted.
    void setState(ControlState state) override;
    // A meter is never bound to a setting and never sends.
    void attachUnbound(HBBaseDlg* owner, HarbrookDevice* device, ControlState initial) override;
    // Puts the bar in place of the template's placeholder of `id`.
    void exchange(DataExchange& exchange, int id) override;
    // The lamp in place of the placeholder of `lampId`, its label and the three scale labels
    // (IDC_STATIC: none).
    void exchangeParts(DataExchange& exchange, int lampId, int lampLabelId,
                       std::array<int, 3> scaleLabelIds);

    void showLevelBlock(const MeterLevelBlock& entry);
    void showLevel(int levelDb, int peakDb, std::uint8_t flags);
    void setLimiterState(ControlState state);
    void stepLevelBlock(int tickMs);

    VUMeterProgressCtrl* bar() const { return bar_; }
    VUMeterLimiterCtrl* lamp() const { return lamp_; }
    bool lampOn() const { return lampOn_ != 0; }
    ControlState lampState() const { return lampState_; }
    bool blockPlaying() const { return block_.playing(); }

private:
    void applyLampRule(std::uint8_t flags);

    QPointer<VUMeterProgressCtrl> bar_;
    std::array<QPointer<QWidget>, 3> scaleLabels_{};
    QPointer<VUMeterLimiterCtrl> lamp_;
    int lampOn_ = 0;
    ControlState lampState_ = ControlState::Disabled;
    QPointer<QWidget> lampLabel_;
    LevelBlockPlayer block_;
    int tickMs_ = 40;
};
