#pragma once

// What a file dialog shows when it opens: runs a command that opens one, reads the folder it
// lists and the text of its file-name box, writes a screenshot of it and cancels it.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/ui/framework/gui_test_support.h"
#include "tests/ui/framework/screenshot.h"

struct OpenedFileDialog {
    std::filesystem::path folder;
    std::string fileName;
};

inline OpenedFileDialog fileDialogOpenedBy(const std::function<void()>& command,
                                           const char* screenshot) {
    OpenedFileDialog seen;
    ModalWatcher watcher([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) return false;
        seen.folder = dialog->directory().absolutePath().toStdString();
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen.fileName = edit->text().toStdString();
        saveScreenshot(*dialog, screenshot);
        dialog->reject();
        return true;
    });
    command();
    EXPECT_TRUE(watcher.done) << "a file dialog opened";
    return seen;
}
