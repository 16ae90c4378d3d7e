/*
 * Draws a channel's level bar and limiter lamp from readings that the owning window pushes in.
 * VUMeterCtrl converts decibel values to bar steps, passes them to the bar and decides when the
 * lamp changes; the two widgets only paint what they are told or can look up. A block of levels
 * shows its first value at once and the later ones as stepLevelBlock is called. The placeholders
 * must have been exchanged before readings can appear, and missing parts are skipped.
 */
#include "ui/controls/vu_meter.h"

#include <QPainter>

#include "ui/framework/data_exchange.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/replace_control.h"

namespace {

// The lowest byte is red and the third is blue, the reverse of the usual 0xRRGGBB: 0x0000FF
// becomes QColor(255, 0, 0).
QColor colorOf(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace

// --- VUMeterProgressCtrl -------------------------------------------------------------------

VUMeterProgressCtrl::VUMeterProgressCtrl(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted: no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
    scale_ = meterScale(width(), height());
}

void VUMeterProgressCtrl::setUpScale() {
    scale_ = meterScale(width(), height());
    levelStep_ = kMeterEmptyStep;
    peak_ = PeakHold();
    update();
}

void VUMeterProgressCtrl::resizeEvent(QResizeEvent* event) {
    scale_ = meterScale(width(), height());
    QWidget::resizeEvent(event);
}

void VUMeterProgressCtrl::setLevel(int levelStep, int peakStep) {
    // The peak goes in first, because setLevelOnly returns early when the level step is unchanged.
    peak_.onPeak(peakStep, tickMs_);
    setLevelOnly(levelStep);
}

void VUMeterProgressCtrl::setLevelOnly(int levelStep) {
    if (levelStep_ == levelStep) return;
    levelStep_ = levelStep;
    update();
}

void VUMeterProgressCtrl::decayPeak(int tickMs) {
    // A tick length of zero or less is ignored and the last good one stays in use.
    if (tickMs > 0) tickMs_ = tickMs;
    if (peak_.onTick(tickMs_)) update();
}

void VUMeterProgressCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const MeterFill& f : meterBarFills(scale_, levelStep_, peak_.held(), isEnabled())) {
        // The fill's right and bottom are exclusive, while a QRect made from two points includes
        // both corners. A fill from left 0 to right 10 therefore covers columns 0 to 9.
        painter.fillRect(QRect(QPoint(f.left, f.top), QPoint(f.right - 1, f.bottom - 1)),
                         colorOf(f.color));
    }
}

// --- VUMeterLimiterCtrl ----------------------------------------------------------------------

VUMeterLimiterCtrl::VUMeterLimiterCtrl(QWidget* parent, const VUMeterCtrl* meter)
    : QWidget(parent), meter_(meter) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VUMeterLimiterCtrl::paintEvent(QPaintEvent*) {
    std::uint32_t color = 0;
    if (!meterLampColor(static_cast<int>(meter_->lampState()), meter_->lampOn(), color)) return;
    QPainter(this).fillRect(rect(), colorOf(color));
}

// --- VUMeterCtrl -------------------------------------------------------------------------------

void VUMeterCtrl::exchange(DataExchange& exchange, int id) {
    // Replaces the placeholder once; later exchanges find the bar and leave it alone.
    if (bar_ == nullptr) {
        bar_ = replaceControl<VUMeterProgressCtrl>(exchange.window(), id);
        if (controlWindow() == nullptr) setControlWindow(bar_);
    }
}

void VUMeterCtrl::exchangeParts(DataExchange& exchange, int lampId, int lampLabelId,
                                std::array<int, 3> scaleLabelIds) {
    if (lampId != IDC_STATIC && lamp_ == nullptr && exchange.control(lampId) != nullptr) {
        // Created without a parent; placeInstead then puts it where the placeholder was.
        lamp_ = new VUMeterLimiterCtrl(nullptr, this);
        placeInstead(exchange.window(), lampId, lamp_);
    }
    if (lampLabelId != IDC_STATIC && lampLabel_ == nullptr) {
        lampLabel_ = exchange.control(lampLabelId);
    }
    for (std::size_t i = 0; i < scaleLabelIds.size(); ++i) {
        if (scaleLabelIds[i] != IDC_STATIC && scaleLabels_[i] == nullptr) {
            scaleLabels_[i] = exchange.control(scaleLabelIds[i]);
        }
    }
}

void VUMeterCtrl::setState(ControlState state) {
    DialogControl::setState(state);
    for (const QPointer<QWidget>& label : scaleLabels_) {
        applyState(label, state);
    }
    applyState(lamp_, state);
    applyState(lampLabel_, state);
    if (bar_ != nullptr) bar_->update();
}

void VUMeterCtrl::attachUnbound(HBBaseDlg* owner, HarbrookDevice* device, ControlState initial) {
    // List NoList and setting id -1 mark the control as bound to no setting.
    bind(owner, device, SettingsListType::NoList, -1, SettingsKey{});
    if (bar_ != nullptr) {
        setControlWindow(bar_);
        bar_->setUpScale();
    }
    setState(initial);
}

void VUMeterCtrl::applyLampRule(std::uint8_t flags) {
    // Bit 0 alone drives the lamp: flags 0x3 give 1, flags 0x2 give 0. The lamp is repainted just
    // when this bit changes, and a lamp that is not Enabled keeps its last value.
    const int on = flags & 0x1;
    if (lamp_ == nullptr || lampState_ != ControlState::Enabled || on == lampOn_) return;
    lampOn_ = on;
    lamp_->update();
}

void VUMeterCtrl::showLevel(int levelDb, int peakDb, std::uint8_t flags) {
    if (bar_ != nullptr) bar_->setLevel(meterLevelStep(levelDb), meterPeakStep(peakDb));
    applyLampRule(flags);
}

void VUMeterCtrl::showLevelBlock(const MeterLevelBlock& entry) {
    block_.start(entry, tickMs_);
    showLevel(entry.levels[0], entry.peak, entry.flags);
}

void VUMeterCtrl::stepLevelBlock(int tickMs) {
    if (tickMs > 0) tickMs_ = tickMs;
    const int step = block_.onTick(tickMs_);
    // A negative step means the block has no level to show on this tick. The peak decays either
    // way.
    if (step >= 0 && bar_ != nullptr) bar_->setLevelOnly(step);
    if (bar_ != nullptr) bar_->decayPeak(tickMs_);
}

void VUMeterCtrl::setLimiterState(ControlState state) {
    if (lamp_ == nullptr) return;
    lampState_ = state;
    applyState(lamp_, state);
    lamp_->update();
    applyState(lampLabel_, state);
}
