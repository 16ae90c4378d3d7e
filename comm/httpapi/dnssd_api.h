#pragma once

// DnssdAPI: the thread that serves the HTTP-API models in place of the worker's ConMon
// transport. The request layer hands it every request for such a model (HttpApiRequestQueue);
// it reads and writes the device's values over HTTP through the discovery (DanteDnssd) and
// turns the results into ordinary vendor packets, passed to the same callbacks a ConMon reply
// or an unsolicited device message reaches. On idle passes it polls the connected registered
// devices for changed values (reported as unsolicited messages to g_httpMessageCallback) and
// every fifth pass it reports devices whose advert was withdrawn (g_httpDeviceLostCallback).
//
// Each pass waits on the thread's semaphore at most passInterval (2 s) and handles one request.
// Kinds served: GetVersionId, GetAllDeviceSettingsId, GetDeviceInfoId (replies),
// SetMicPreBusSettingsId (the write; its callback gets a reply with code 0) and
// IdentifyDeviceId (identify on for 6 s, then off; code 0). The HTTP-API models carry HTTP key
// paths on their mic-pre settings only, so no other set-type message could reach such a
// device: every request the service cannot serve (another kind, a virtual device, a device
// without an active record, a write that no endpoint confirmed) ends with failRequest, so its
// callback always hears once.
//
// Threads: one lock guards the registered devices, which the device manager changes while the
// thread polls; the thread marks the device it works on, and unregisterDevice waits until that
// work is done, so the device object may be deleted once it returns. The HTTP requests run
// outside the lock. Every callback runs on the thread; since unregisterDevice waits for the
// thread's work on that device, a callback must not wait for the thread that unregisters (the
// device list page's callbacks post, they never send).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "comm/callback_slot.h"
#include "comm/device_request.h"
#include "comm/httpapi/dante_dnssd.h"
#include "comm/httpapi/hb_base_thread.h"
#include "comm/httpapi/http_api_transport.h"
#include "comm/message_link.h"
#include "comm/request_queue.h"

// Unsolicited change messages of HTTP-API devices, and their losses (set by the device list
// page).
extern CallbackSlot<DeviceMessageCallback> g_httpMessageCallback;
extern CallbackSlot<DeviceNameCallback> g_httpDeviceLostCallback;

inline constexpr char kVersionKey[] = "_oem_custom_tree.st2110.version";
inline constexpr char kIdentifyKey[] = "identity.identify";

class DnssdAPI : public HBBaseThread, public HttpApiRequestQueue {
public:
    struct Settings {
        std::chrono::milliseconds passInterval{2000};
        int presencePasses = 5;
        std::chrono::milliseconds identifyDuration{6000};
        HttpApiTransport::Timeouts http;
    };

    explicit DnssdAPI(DanteDnssd& discovery);
    DnssdAPI(DanteDnssd& discovery, Settings settings);
    ~DnssdAPI() override;

    // The program's one service (on the program's one discovery), made on first use.
    static DnssdAPI& getInstance();

    void startThread() override;

    // --- HttpApiRequestQueue (any thread) ------------------------------------------------
    bool isRegistered(std::wstring_view deviceName) const override;
    void queueRequest(DeviceRequest request) override;
    void purgeDeviceRequests(std::wstring_view deviceName) override;

    // --- Registration (the device manager) ------------------------------------------------
    void registerDevice(const std::wstring& deviceName, HarbrookDevice* device);
    // Returns once the thread no longer uses the device.
    void unregisterDevice(const std::wstring& deviceName);

    // --- Steps, public for their tests and benchmark ------------------------------------------
    // One poll cycle, as the thread runs it on a pass that finds no request: every registered
    // device whose window link state is 1 is read and its changed values reported.
    void pollOnce();
    // The key path of a setting of the device: "%s[%d]" with the channel when the setting has
    // one and the device has at least two lists of its type; empty without a key path.
    static std::string keyPathOf(const HarbrookDevice& device, const SettingRecord& setting);

protected:
    void run() override;

private:
    void dispatchRequest(DeviceRequest request);
    void replyVersion(const DeviceRequest& request, const std::string& host);
    void replyDeviceInfo(const DeviceRequest& request, const DanteDnssdDevice& record);
    void replyAllSettings(const DeviceRequest& request, const std::string& host);
    bool writeSetting(const DeviceRequest& request, const std::string& host);
    bool setIdentify(const std::string& host, bool on);
    void sendReply(const DeviceRequest& request, const HBMsgPacket& packet);
    void refreshDevice(const std::wstring& name, HarbrookDevice& device);
    void checkPresence();
    void switchIdentifyOff();

    // Reads the setting's value (storing it as the last value read) and appends it as an
    // item; returns the item's bytes.
    int encodeSetting(HBMsgPacket& packet, const std::wstring& name, const HarbrookDevice& device,
                      const SettingRecord& setting, const std::string& host);
    int appendValue(HBMsgPacket& packet, const SettingRecord& setting, const std::string& text);
    void sendSettingChanged(const std::wstring& name, const SettingRecord& setting,
                            const std::string& text);
    std::string readValue(const std::string& host, const std::string& keyPath);

    // Takes the registered devices to work on (those whose window link state is 1).
    std::vector<std::pair<std::wstring, HarbrookDevice*>> connectedDevices() const;
    // Marks the device as in use by the thread; false when it is no longer registered.
    bool beginWork(const std::wstring& name);
    void endWork();

    DanteDnssd& discovery_;
    const Settings settings_;
    HttpApiTransport transport_;  // the thread's own
    RequestQueue queue_;

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable workDone_;
    std::map<std::wstring, HarbrookDevice*, std::less<>> registered_;
    std::wstring busyDevice_;
    // Per device: the value last read for each key path.
    std::map<std::wstring, std::map<std::string, std::string>, std::less<>> lastValues_;
    // Host name -> when identify is switched off.
    std::map<std::string, std::chrono::steady_clock::time_point> identifyDeadlines_;
};
