// Helpers of the helper dialogs' tests: a message-box hook that records and answers every
// box, and screenshots of windows into the build folder for review.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>
#include <string>
#include <vector>

#include "tests/ui/framework/screenshot.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/message_box.h"

class RecordedBoxes {
public:
    RecordedBoxes() {
        previous_ = setMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
    }
    ~RecordedBoxes() { setMessageBoxHook(previous_); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    std::vector<MessageBoxRequest> boxes;

private:
    MessageBoxHook previous_;
};
