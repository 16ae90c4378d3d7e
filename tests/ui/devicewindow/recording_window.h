#pragma once

// A device window for the base-dialog tests: it drains its setting events on WM_USER+10 (as the
// device windows do) and records what reaches its hooks, in order, and whether each hook ran on
// the user-interface thread.

#include <string>
#include <vector>

#include "res/dialogs/example_dialogs.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/ui_thread.h"

namespace devicewindowtest {

class RecordingWindow : public HBBaseDlg {
public:
    explicit RecordingWindow(std::vector<std::string>* log = nullptr)
        : HBBaseDlg(kExampleDeviceWindow, nullptr), log_(log) {
        setMessageHandler(kSettingEventsMessage, [this](const WindowMessage&) -> std::intptr_t {
            ++settingMessages;
            handleSettingEvents();
            return 0;
        });
    }

    void onSettingChanged(SettingsListType category, const SettingsKey& key) override {
        offUiThread = offUiThread || !isUiThread();
        events.push_back({category, key});
        record("event " + std::to_string(key.channel));
    }
    void onSettingsRead() override {
        offUiThread = offUiThread || !isUiThread();
        ++settingsRead;
        record("settings read");
    }
    void OnCancel() override {
        record("cancel");
        destroyWindow();
    }

    std::vector<SettingEvent> events;
    int settingsRead = 0;
    int settingMessages = 0;   // WM_USER+10 messages handled
    bool offUiThread = false;  // a hook ran on another thread

private:
    void record(const std::string& line) {
        if (log_ != nullptr) log_->push_back(line);
    }

    std::vector<std::string>* log_;
};

}  // namespace devicewindowtest
