#pragma once

// Reports a slider's user actions as scroll notifications (ScrollCode in dialog_ids.h): line
// and page steps (keys, clicks on the track), the dragged thumb (ThumbTrack, at every move)
// and its release (ThumbPosition). Line and page steps are reported once the slider has
// taken its new position, so a handler may put the slider back.

#include <functional>

class QAbstractSlider;

void reportSliderScrolls(QAbstractSlider* slider,
                         const std::function<void(int code, int position)>& report);
