// The running program around device windows, for their tests and benchmark: the worker stack
// with the stand-in ConMon service and simulated Harbrook devices (worker_stack.h), and a
// stand-in for the device list page: the parent of the windows, which routes every reply and
// device message to the device's window on the receiving thread (decode, then the window's
// onVendorMessage or onCommandDone), records the windows' WM_USER+1 and WM_USER+5 notices (with
// the link state each link notice reported) and forgets a window once it reports closing.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/conmon/link_callbacks.h"
#include "comm/vendor_decoder.h"
#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "res/dialogs/example_dialogs.h"
#include "tests/ui/framework/gui_test_support.h"
#include "tests/ui/helperdialogs/worker_stack.h"
#include "ui/controls/setting_sent.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/framework/ui_thread.h"

namespace devicewindowtest {

// The page's table of devices and their windows, shared with the receive route so that a
// reply arriving after the page is gone finds an empty table.
class ReceiveRoute {
public:
    void add(HarbrookDevice* device, DeviceBaseDlg* window) {
        std::lock_guard lock(mutex_);
        entries_[device->deviceName] = {device, window, window->windowSink()};
    }
    // The window reported closing (WM_USER+1): from now on messages reach only the device.
    void forgetWindow(const std::wstring& name) {
        std::lock_guard lock(mutex_);
        if (auto it = entries_.find(name); it != entries_.end()) {
            it->second.window = nullptr;
            it->second.sink = nullptr;
        }
    }
    HarbrookDevice* deviceOf(const std::wstring& name) {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(name);
        return it != entries_.end() ? it->second.device : nullptr;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }
    // The receiving thread's part of the page: decode into the device, then hand the message
    // to its window. The window only copies and posts, so holding the lock here is short and
    // never waits for the user-interface thread.
    void deliver(const std::wstring& name, int kind, const HBMsgPacket& packet) {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(name);
        if (it == entries_.end()) return;
        Entry& entry = it->second;
        handleDeviceMessage(entry.device, entry.sink.get(), kind, packet);
        if (entry.window == nullptr) return;
        if (kind < kMessageIdCount) {
            entry.window->onVendorMessage(entry.device, packet);
        } else if (kind == GetManufacturerInfoId) {
            entry.window->onCommandDone(kind);
        }
    }

private:
    struct Entry {
        HarbrookDevice* device = nullptr;
        DeviceBaseDlg* window = nullptr;
        std::shared_ptr<DeviceWindowSink> sink;
    };
    std::mutex mutex_;
    std::map<std::wstring, Entry> entries_;
};

class TestDevicePage : public Dialog {
public:
    struct Notice {
        std::wstring name;
        std::intptr_t value;
    };

    TestDevicePage() : Dialog((registerExampleDialogs(), kExampleDialog)) {
        setMessageHandler(kDeviceClosedMessage, [this](const WindowMessage& m) {
            closed.push_back({m.text, m.lParam});
            if (m.lParam != CloseStateInUse) {
                waitNotificationsOff(m.text);
                route_->forgetWindow(m.text);
            }
            return 0;
        });
        setMessageHandler(kDeviceStatusMessage, [this](const WindowMessage& m) {
            statusNotices.push_back({m.text, m.lParam});
            const auto device = devices_.find(m.text);
            if (m.lParam == 0 && device != devices_.end())
                linkStates.push_back({m.text, device->second->localList->getInt(0)});
            return 0;
        });
        create();
        setDeviceListPage(handle());
    }
    ~TestDevicePage() override {
        setDeviceListPage({});
        route_->clear();
    }

    DeviceMessageCallback callback() const {
        return [route = route_](const std::wstring& name, int kind, const HBMsgPacket& packet) {
            route->deliver(name, kind, packet);
        };
    }
    void add(HarbrookDevice* device, DeviceBaseDlg* window) {
        devices_[device->deviceName] = device;
        route_->add(device, window);
    }

    std::vector<Notice> closed;
    std::vector<Notice> statusNotices;
    // Per link notice (WM_USER+5 with lParam 0): the device and the link state it reported.
    std::vector<Notice> linkStates;

    // As the device list page does before it releases a device: waits (bounded) until the
    // closing window's request to end the device's notifications was answered. The window's
    // receiving-thread part writes the flag without waiting for this thread.
    void waitNotificationsOff(const std::wstring& name) {
        HarbrookDevice* device = route_->deviceOf(name);
        if (device == nullptr) return;
        QElapsedTimer waited;
        waited.start();
        while (device->notificationsEnabled.load() != 0 && waited.elapsed() < 3000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            serveSentMessages();
        }
    }
    ReceiveRoute& route() { return *route_; }

private:
    std::shared_ptr<ReceiveRoute> route_ = std::make_shared<ReceiveRoute>();
    // The devices of the windows added, by name (user-interface thread).
    std::map<std::wstring, HarbrookDevice*> devices_;
};

// The stack, the page, the program's device objects and their windows.
class DeviceWindowStack {
public:
    // The link's waits: short by default (a device that does not answer is given up quickly).
    explicit DeviceWindowStack(ConMonAPI::Settings linkSettings = WorkerStack::quickSettings())
        : stack(linkSettings) {
        stack.link->g_messageCallback.set(page.callback());
    }
    ~DeviceWindowStack() {
        closeAll();
        for (const DevicePtr& device : devices) {
            stack.api.purgeDeviceRequests(device->deviceName);
        }
        page.route().clear();
        stack.link->g_messageCallback.set({});
    }
    DeviceWindowStack(const DeviceWindowStack&) = delete;
    DeviceWindowStack& operator=(const DeviceWindowStack&) = delete;

    // The program's device object for a simulated device, subscribed as the device manager
    // does before it opens a window.
    HarbrookDevice& deviceFor(SimulatedDevice& simulated, bool subscribe = true) {
        devices.push_back(createDeviceModel(simulated.identity()));
        HarbrookDevice& device = *devices.back();
        device.referenceCount = 1;
        if (subscribe) stack.link->subscribeDevice(simulated.identity());
        return device;
    }

    // Makes, creates and shows a window of class W for the device.
    template <class W, class... Args>
    W& open(HarbrookDevice& device, Args&&... args) {
        auto* window = new W(std::forward<Args>(args)..., &page);
        window->device = &device;
        window->responseCallback = page.callback();
        page.add(&device, window);
        window->create();
        window->show();
        windows.push_back(window);
        return *window;
    }

    // A plain device window (the example template) for a simulated device.
    DeviceBaseDlg& openPlain(SimulatedDevice& simulated) {
        return open<DeviceBaseDlg>(deviceFor(simulated), kExampleDeviceWindow);
    }

    // Closes every window still open (the close protocol), and lets them go.
    void closeAll() {
        for (const QPointer<DeviceBaseDlg>& window : windows) {
            if (window != nullptr && !window->isDestroyed()) window->OnCancel();
        }
        processPendingEvents();
        windows.clear();
    }

    // Replies and subscription results get 2 s: with the stack's 300 ms, a loaded machine
    // let a window's manufacturer query time out, after which its link never came up.
    WorkerStack stack{[] {
        ConMonAPI::Settings settings = WorkerStack::quickSettings();
        settings.replyTimeout = std::chrono::milliseconds(2000);
        settings.subscribeTimeout = std::chrono::milliseconds(2000);
        return settings;
    }()};
    TestDevicePage page;
    std::vector<DevicePtr> devices;
    std::vector<QPointer<DeviceBaseDlg>> windows;
};

// The link state the window's device shows (local setting 0).
inline int linkStateOf(const HarbrookDevice& device) {
    return device.localList->getInt(0);
}

// Whether the window reads its device: its link is up.
inline bool linkUp(const DeviceBaseDlg& window) {
    return linkStateOf(*window.device) == LinkConnected;
}

// Whether a window showed its device's link down in one of the page's link notices from the
// `since`-th on (it may be up again already).
inline bool linkShownDown(const TestDevicePage& page, const HarbrookDevice& device,
                          std::size_t since) {
    for (std::size_t k = since; k < page.linkStates.size(); ++k) {
        const TestDevicePage::Notice& notice = page.linkStates[k];
        if (notice.name == device.deviceName && notice.value == LinkDisconnected) return true;
    }
    return false;
}

}  // namespace devicewindowtest
