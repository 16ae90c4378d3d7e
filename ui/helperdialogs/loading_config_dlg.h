#pragma once

// LoadingConfigDlg (dialog 170, "Loading Configuration"): the window of a configuration load.
// Mode 0 applies a file to the devices the picker chose, one after another; mode 1 sends the
// settings of a device a device window has loaded a file into; mode 2 is only a status window
// that its creator closes. The work itself is ConfigLoader's; the window shows its status,
// its warnings, and drives it on timer 5 (250 ms) and whenever a reply has arrived.
//
// Escape or the close box ends a load at any step (the device being worked on is dropped and
// a subscription made for it ended), so the window never keeps the program from closing.

#include <atomic>
#include <string>
#include <vector>

#include "files/device_config_file.h"
#include "ui/framework/dialog.h"
#include "ui/helperdialogs/config_loader.h"
#include "ui/helperdialogs/helper_texts.h"

class LoadingConfigDlg : public Dialog, private ConfigLoader::Host {
public:
    enum Mode { ApplyFile = 0, SendDevice = 1, StatusOnly = 2 };

    explicit LoadingConfigDlg(ConfigLoadLink& link, QWidget* parent = nullptr);
    ~LoadingConfigDlg() override;

    // Set by the creator before the window runs.
    DeviceConfigFile* configFile = nullptr;
    const std::vector<DeviceIdentity>* targetList = nullptr;
    HarbrookDevice* device = nullptr;  // mode 1: the window's device (not deleted here)
    std::wstring status;
    std::wstring caption = kCaptionLoadingConfiguration;
    int mode = ApplyFile;

    bool OnInitDialog() override;
    void OnTimer(TimerId id) override;
    void OnCancel() override;

    const ConfigLoader& loader() const { return loader_; }

    static constexpr TimerId kStepTimer = 5;
    static constexpr int kStepPeriodMs = 250;

private:
    void showStatus(const std::wstring& text) override;
    void warn(const std::wstring& text, const std::wstring& title) override;
    void wake() override;
    void runSteps();

    ConfigLoader loader_;
    std::atomic<bool> wakePosted_{false};
    bool stepping_ = false;
    bool stepAgain_ = false;
};
