#pragma once

// ConfigLoader: the steps of loading a configuration, without a window: one file applied to
// several devices one after another (check the device's connection and protocol, read its
// firmware version, apply the file, send every setting, wait until the worker is idle), or the
// settings of one device sent after a device window loaded a file into it.
//
// The loading window drives it: step() on the user-interface thread, on its timer and whenever
// a reply has arrived (Host::wake). The replies arrive on the receiving thread; they only
// decode into the device being worked on, queue the version request and set the next state.
//
// It never waits for ever: a device whose subscription fails, whose manufacturer information
// shows no vendor protocol support, whose replies time out, or that does not answer within
// the wait limit is reported ("Device connection failure.\nIs the device offline?") and
// skipped; a send the worker does not finish within the limit moves on. cancel() ends it at
// any step, at once: a subscription still under way is left to the link, which ends it when
// its result comes.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "files/device_config_file.h"
#include "models/model_makers.h"
#include "settings/device_identity.h"
#include "ui/helperdialogs/config_load_link.h"

class ConfigLoader {
public:
    // What the window does for the loader.
    class Host {
    public:
        virtual ~Host() = default;
        // Shows a status line.
        virtual void showStatus(const std::wstring& text) = 0;
        // Shows a warning and returns when the user has closed it.
        virtual void warn(const std::wstring& text, const std::wstring& title) = 0;
        // Any thread: run step() soon on the user-interface thread.
        virtual void wake() = 0;
    };

    enum class Outcome { Updated, NotReachable, VersionTooOld, NoModel, Cancelled };
    struct Result {
        std::wstring deviceName;
        Outcome outcome;
    };

    ConfigLoader(ConfigLoadLink& link, Host& host);
    ~ConfigLoader();
    ConfigLoader(const ConfigLoader&) = delete;
    ConfigLoader& operator=(const ConfigLoader&) = delete;

    // Applies the open file to the targets, in order (the file's document must stay open).
    void startApply(DeviceConfigFile& file, std::vector<DeviceIdentity> targets);
    // Sends every setting of a device a window has loaded a file into (the device stays the
    // window's).
    void startSend(HarbrookDevice& device);

    // Runs every step that can run now. True once the work is finished.
    bool step();
    bool isFinished() const { return state() == Idle; }
    // Ends the work at once: the device being worked on is dropped, its queued requests purged
    // and a subscription made here ended.
    void cancel();

    // How each target fared, in order.
    const std::vector<Result>& results() const { return results_; }

    // How long a device may take to answer, and the worker to send a configuration.
    std::chrono::milliseconds waitLimit{60000};

private:
    struct Subscription;
    enum State : int {
        Idle = 0,
        Checking = 1,
        WaitingForReplies = 2,
        Updating = 3,
        WaitingForSend = 4,
        Next = 5,
        Sending = 6,
        WaitingForOwnSend = 7,
    };
    struct Shared;

    int state() const;
    void setState(int state);
    bool runState();
    void check();
    void finishDevice(Outcome outcome);
    void startWait();
    bool waitExpired() const;
    void dropDevice();
    void endSubscription();
    void showForTarget(const wchar_t* format);

    ConfigLoadLink& link_;
    Host& host_;
    std::shared_ptr<Shared> shared_;
    DeviceConfigFile* file_ = nullptr;
    std::vector<DeviceIdentity> targets_;
    std::size_t targetIndex_ = 0;
    DeviceIdentity current_;
    DevicePtr ownDevice_;  // the device made for the current target (mode 0)
    bool subscribedHere_ = false;
    // The subscription the link is making for the current target; none when none is under way
    // or its result has been taken.
    std::shared_ptr<Subscription> subscription_;
    std::chrono::steady_clock::time_point waitStart_{};
    std::vector<Result> results_;
};
