// Helpers of the list and editing dialogs' tests: running a modal dialog with work done while
// it shows, and a per-test folder for "VenueViews.xml".
#pragma once

#include <stdlib.h>

#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/files/files_test_support.h"
#include "tests/ui/helperdialogs/dialog_test_support.h"
#include "ui/framework/dialog.h"

// Runs the dialog modally; `whileOpen` runs once it shows, then the dialog is cancelled unless
// it ended itself. Returns the dialog's result.
template <class D>
int runModal(D& dialog, const std::function<void(D&)>& whileOpen) {
    QTimer::singleShot(0, &dialog, [&] {
        whileOpen(dialog);
        if (dialog.isVisible()) dialog.OnCancel();
    });
    return dialog.doModal();
}

// The local application-data folder points into a temporary folder while this lives, so the
// dialogs save "VenueViews.xml" there.
class SavedViewsFolder {
public:
    SavedViewsFolder() {
        if (const char* previous = getenv("XDG_DATA_HOME")) previous_ = previous;
        setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
    }
    ~SavedViewsFolder() {
        if (previous_.empty()) {
            unsetenv("XDG_DATA_HOME");
        } else {
            setenv("XDG_DATA_HOME", previous_.c_str(), 1);
        }
    }
    SavedViewsFolder(const SavedViewsFolder&) = delete;
    SavedViewsFolder& operator=(const SavedViewsFolder&) = delete;

    std::filesystem::path file() const {
        return folder_ / "Harbrook" / "Velmora" / "VenueViews.xml";
    }

private:
    filestest::TempFolder folder_;
    std::string previous_;
};
