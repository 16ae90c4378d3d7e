// Helpers of the helper dialogs' tests: a message-box hook that records and answers every
// box, and screenshots of windows into the build folder for review.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>
#include <string>
#include <vector>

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

// Writes the window as screenshots/<name>.png under the test's working folder.
inline void saveScreenshot(QWidget& window, const char* name) {
    QDir().mkpath(QStringLiteral("screenshots"));
    EXPECT_TRUE(window.grab().save(QStringLiteral("screenshots/%1.png").arg(name)));
}
