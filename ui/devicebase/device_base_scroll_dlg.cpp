/*
 * Scrolls a wide client area sideways by moving its contents and keeping position_, the contents'
 * offset, in step with the bar. Bar actions go through onHorizontalScroll and afterScroll, wheel
 * turns through afterWheel, and both end in scrollTo, the one place that moves the contents to a
 * new offset. A resize puts contents and bar back to 0 and sets the range anew from range_ and
 * pageWidth_.
 */
#include "ui/devicebase/device_base_scroll_dlg.h"

#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "ui/framework/dialog_ids.h"

namespace scrolling {

// The floor keeps small ranges usable: max 300 gives 15, while max 60 would give 3 and is raised
// to 5.
int lineStep(int max) {
    return std::max(5, max / 20);
}

int pageStep(int max) {
    return std::max(5, max / 10);
}

int afterScroll(int position, int max, int code, int thumb) {
    switch (code) {
        case ScrollCode::LineUp:
        case ScrollCode::PageUp: {
            if (position <= 0) return position;
            const int step = code == ScrollCode::LineUp ? lineStep(max) : pageStep(max);
            // The step is clamped at the end of the range: from 10 with max 300, a page step of 30
            // stops at 0, not at -20.
            return std::max(0, position - step);
        }
        case ScrollCode::LineDown:
        case ScrollCode::PageDown: {
            if (position >= max) return position;
            const int step = code == ScrollCode::LineDown ? lineStep(max) : pageStep(max);
            return std::min(max, position + step);
        }
        case ScrollCode::ThumbPosition:
        case ScrollCode::ThumbTrack:
            return thumb;
        default:
            return position;
    }
}

int afterWheel(int position, int max, int delta) {
    // Only the sign of delta counts, not its size, so a large turn moves one step like a small
    // one.
    const int step = max / 20 > 5 ? max / 20 : 5;
    if (delta < 0) return position >= max ? position : std::min(max, position + step);
    if (delta > 0) return position < 1 ? position : std::max(0, position - step);
    return position;
}

}  // namespace scrolling

DeviceBaseScrollDlg::DeviceBaseScrollDlg(int templateId, QWidget* parent)
    : Dialog(templateId, parent), bar_(Qt::Horizontal) {
    // A child window of the page that embeds it, not a window of its own.
    setWindowFlags(Qt::Widget);
    frameLayout()->addWidget(&bar_);
    // Qt emits actionTriggered after adjusting the slider position but before the value follows,
    // so scrollTo can still replace Qt's step with its own. For line and page codes the slider
    // position passed along is ignored; the step starts from position_.
    QObject::connect(&bar_, &QAbstractSlider::actionTriggered, &bar_, [this](int action) {
        static constexpr std::pair<int, int> kCodes[] = {
            {QAbstractSlider::SliderSingleStepSub, ScrollCode::LineUp},
            {QAbstractSlider::SliderSingleStepAdd, ScrollCode::LineDown},
            {QAbstractSlider::SliderPageStepSub, ScrollCode::PageUp},
            {QAbstractSlider::SliderPageStepAdd, ScrollCode::PageDown},
            {QAbstractSlider::SliderMove, ScrollCode::ThumbTrack},
        };
        for (const auto& [qtAction, code] : kCodes) {
            if (qtAction == action) onHorizontalScroll(code, bar_.sliderPosition());
        }
    });
    QObject::connect(&bar_, &QAbstractSlider::sliderReleased, &bar_, [this] {
        onHorizontalScroll(ScrollCode::ThumbPosition, bar_.sliderPosition());
    });
}

void DeviceBaseScrollDlg::setOwnerDlg(HBBaseDlg* owner) {
    owner_ = owner;
}

void DeviceBaseScrollDlg::onSettingChanged(SettingsListType, const SettingsKey&) {}

bool DeviceBaseScrollDlg::OnInitDialog() {
    // The template's width becomes the range: 900 pixels in a page 600 wide leave a maxPosition()
    // of 300, and a page of 1000 leaves 0, so nothing scrolls.
    range_ = clientWidget()->width();
    position_ = 0;
    return Dialog::OnInitDialog();
}

void DeviceBaseScrollDlg::onHorizontalScroll(int code, int thumb) {
    if (code > ScrollCode::ThumbTrack) return;
    scrollTo(scrolling::afterScroll(position_, maxPosition(), code, thumb));
}

void DeviceBaseScrollDlg::scrollTo(int position) {
    // The bar shows the position (its own step would otherwise be applied after this).
    bar_.setSliderPosition(position);
    // Setting the slider above can trigger a move action that re-enters scrollTo and moves the
    // contents already; this check keeps the outer call from moving them twice.
    if (position == position_) return;
    // Going from 40 to 60 gives -20: the contents move left as the position grows.
    clientWidget()->scroll(position_ - position, 0);
    position_ = position;
}

void DeviceBaseScrollDlg::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    pageWidth_ = event->size().width();
    // The bar starts again at 0, and so do the contents, so the two never disagree.
    clientWidget()->scroll(position_, 0);
    position_ = 0;
    // The range and value change with the bar's signals blocked, so its listeners do not see a
    // half-updated bar.
    const QSignalBlocker quiet(bar_);
    bar_.setRange(0, maxPosition());
    bar_.setPageStep(pageWidth_);
    bar_.setSingleStep(scrolling::lineStep(maxPosition()));
    bar_.setValue(0);
}

void DeviceBaseScrollDlg::wheelEvent(QWheelEvent* event) {
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    scrollTo(scrolling::afterWheel(position_, maxPosition(), delta));
    event->accept();
}
