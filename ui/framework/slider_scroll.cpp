#include "ui/framework/slider_scroll.h"

#include <QAbstractSlider>
#include <QMetaObject>
#include <QPointer>

#include "ui/framework/dialog_ids.h"

namespace {

// The code of a step action; -1 for the actions reported otherwise (thumb moves).
int stepCode(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return ScrollCode::LineUp;
        case QAbstractSlider::SliderSingleStepAdd:
            return ScrollCode::LineDown;
        case QAbstractSlider::SliderPageStepSub:
            return ScrollCode::PageUp;
        case QAbstractSlider::SliderPageStepAdd:
            return ScrollCode::PageDown;
        case QAbstractSlider::SliderToMinimum:
            return ScrollCode::Top;
        case QAbstractSlider::SliderToMaximum:
            return ScrollCode::Bottom;
        default:
            return -1;
    }
}

}  // namespace

void reportSliderScrolls(QAbstractSlider* slider,
                         const std::function<void(int code, int position)>& report) {
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider,
                     [slider, report](int action) {
                         const int code = stepCode(action);
                         if (code < 0) return;
                         // The slider has taken the step's position but sets its value after this
                         // signal:
                         // report the step once it is done, so a handler may put the slider back.
                         QMetaObject::invokeMethod(
                             slider,
                             [guard = QPointer<QAbstractSlider>(slider), report, code,
                              position = slider->sliderPosition()] {
                                 if (guard) report(code, position);
                             },
                             Qt::QueuedConnection);
                     });
    QObject::connect(slider, &QAbstractSlider::sliderMoved, slider,
                     [report](int position) { report(ScrollCode::ThumbTrack, position); });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [slider, report] {
        report(ScrollCode::ThumbPosition, slider->sliderPosition());
    });
}
