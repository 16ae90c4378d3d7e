#pragma once

// DnssdAPI: the thread that serves the HTTP-API models in place of the worker's ConMon
// transport. The request layer hands it every request for such a model (HttpApiRequestQueue);
// it reads and writes the device's values over HTTP through the discovery (DanteDnssd) and
// turns the results into ordinary vendor packets, passed to the same callbacks a ConMon reply
// or an unsolicited device message reaches. It polls the connected registered devices for
// changed values (reported as unsolicited messages to g_httpMessageCallback) and every fifth
// pass it reports devices whose advert was withdrawn (g_httpDeviceLostCallback).
//
// The thread asks one device at a time, one read at a time, and takes the devices in turn: each
// device's turn is one read, of its window's oldest all-settings read under way, else of its pass
// of the poll's round (a device whose window reads all its settings has its pass in that read).
// So a device waits for one read of each other device, never for another's whole pass or whole
// settings read. A plain request that comes is served before the next turn (a version or device
// information read, a write: one exchange each; an all-settings read joins its device's turns),
// and the turns go on after it at once. The round's passes start together, a round at most every
// passInterval (2 s); the windows' reads go on between rounds too. When no plain request waited
// and nothing is under way, one probe (a window asking a device that does not answer) is served,
// so windows of silent devices never keep the connected devices from being polled. A read the
// device does not answer ends what the thread reads of it: a poll's is reported to
// g_httpMessageCallback as the time-out reply of an all-settings read, a window's read fails;
// either way its window shows its link down. A request for a device the discovery lists
// unreachable fails at once and brings the discovery's re-probe of it forward.
//
// A change (a mic-pre write, identify) goes out within a read's bound (failOverMs, 8 s) of its
// making (DeviceRequest::made) or not at all: one taken later fails unsent, and the last check is
// made right before the write's bytes go out, after any check of who answers there. Neither is a
// change sent that the thread took before its window's purge (the window showed it undone).
//
// Kinds served: GetVersionId, GetAllDeviceSettingsId, GetDeviceInfoId (replies),
// SetMicPreBusSettingsId (the write; its callback gets a reply with code 0 once the device
// confirmed it, and only then is the value written the one the poll compares with, and the one a
// window's read under way carries for a key it read before) and IdentifyDeviceId (identify on for
// 6 s, then off; code 0). The HTTP-API models carry HTTP key paths on their mic-pre settings only,
// so no other set-type message could reach such a device: every request the service cannot serve
// (another kind, a virtual device, a device without an active record, a change past its bound, a
// write that no endpoint confirmed, a request whose device was unregistered meanwhile) ends with
// failRequest, so its callback always hears once. So does every request still queued or being
// read when the service stops, and every request of a device still queued when one of its
// requests or a poll's read fails (its window takes its link down and shows its changes not taken
// undone).
//
// A read that gives no value (no answer, an error status, malformed JSON, a reply of another
// form) changes nothing: the poll reports no change, a reply carries the value the device object
// holds for that key. Only a read the device did not answer ends a poll's pass of a device: an
// answer without a value is the device's (it lacks that key), and its other keys are read. A reply
// the device did not answer (DanteDnssd::getValue's `reached`: silence, or replies that are not its
// answers, another device's included) is not made: the request fails as a time-out does, so a
// window is not shown its object's values, or another device's, as read from a device that never
// answered. Whether the device is gone is decided by
// its advert alone: a device whose advert was withdrawn is reported lost once, and again only after
// it came back.
//
// Threads: one lock guards the registered devices, which the device manager changes while the
// thread polls. The thread touches a device object only under that lock and only while it is
// registered: it copies what a request or a poll needs (host, key paths, setting records),
// then reads over HTTP outside the lock. So unregisterDevice returns at once, whatever the
// device does, and the object may be deleted then; a read still under way ends on the thread
// and its result goes nowhere (each registration has its own number, so a device registered
// again under the same name does not take the old one's results).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "comm/callback_slot.h"
#include "comm/device_request.h"
#include "comm/httpapi/dante_dnssd.h"
#include "comm/httpapi/hb_base_thread.h"
#include "comm/httpapi/http_api_transport.h"
#include "comm/message_link.h"
#include "comm/request_queue.h"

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

    // Unsolicited change messages of the registered devices, and their losses (set by the
    // device list page; called on the service's thread).
    CallbackSlot<DeviceMessageCallback> g_httpMessageCallback;
    CallbackSlot<DeviceNameCallback> g_httpDeviceLostCallback;

    void startThread() override;

    // --- HttpApiRequestQueue (any thread) ------------------------------------------------
    bool isRegistered(std::wstring_view deviceName) const override;
    void queueRequest(DeviceRequest request) override;
    void purgeDeviceRequests(std::wstring_view deviceName) override;

    // --- Registration (the device manager) ------------------------------------------------
    void registerDevice(const std::wstring& deviceName, HarbrookDevice* device);
    // Returns at once; from then on the thread does not touch the device object.
    void unregisterDevice(const std::wstring& deviceName);

    // Asks the thread to end: the read or write in flight is abandoned and the pass ends there,
    // so the thread ends within about 100 ms whatever the devices do. Every queued request, the
    // one being served, and every request queued until the thread is started again end with
    // failRequest.
    void stop() override;

    // --- Steps, public for their tests and benchmark ------------------------------------------
    // A round of the poll started now, whenever the last one started, and the turns taken as the
    // thread takes them until it ended and nothing else is under way: every registered device
    // whose window link state is 1 is read and its changed values reported, the devices taken in
    // turn one read at a time. Returns whether the turns ended; false when a request came (they go
    // on after it) or a stop. Not while the thread runs.
    bool pollOnce();
    // The key path of a setting of the device: "%s[%d]" with the channel when the setting has
    // one and the device has at least two lists of its type; empty without a key path.
    static std::string keyPathOf(const HarbrookDevice& device, const SettingRecord& setting);

protected:
    void run() override;

private:
    // A setting of a registered device as the thread works on it: a copy of its record and
    // its key path (empty without one).
    struct PolledSetting {
        SettingRecord setting;
        std::string keyPath;
    };
    // One list of the all-settings reply.
    struct SettingsBlock {
        int messageId = 0;
        int channel = -1;  // -1: a list that is not per channel
        std::vector<PolledSetting> settings;
    };
    // What a poll or a presence check needs of a connected device.
    struct Connected {
        std::wstring name;
        std::uint64_t registration = 0;
        std::string host;
    };
    struct Registration {
        HarbrookDevice* device = nullptr;
        std::uint64_t number = 0;
        // The key its next pass begins at: the one after the read that ended its last pass
        // unanswered, so a lost read does not keep the keys after it from ever being read.
        std::string pollFrom;
    };
    // A device's pass in the poll's round: its settings with a key path, and the next to read.
    struct PollPass {
        Connected device;
        std::vector<PolledSetting> reads;
        std::size_t next = 0;
    };
    // A window's all-settings read under way: its request, the lists of its reply, the settings
    // with a key path in the reply's order (list, position) with the value read of each (none:
    // the reply carries the device object's), and the next to read.
    struct SettingsRead {
        DeviceRequest request;
        std::uint64_t registration = 0;
        std::string host;
        std::vector<SettingsBlock> blocks;
        std::vector<std::pair<std::size_t, std::size_t>> keys;
        std::vector<std::optional<std::string>> values;
        std::size_t next = 0;
    };
    // What the thread reads of a device, one read a turn: its windows' all-settings reads under
    // way, oldest first, then its pass of the poll's round.
    struct DeviceTurns {
        std::wstring name;
        std::deque<SettingsRead> reads;
        std::optional<PollPass> pass;
    };

    // The lists of list types 0 to 6 of the device with every setting, in the order of the
    // all-settings reply; the poll reads those with a key path. Needs mutex_ (withDevice).
    static std::vector<SettingsBlock> settingsBlocks(const HarbrookDevice& device);
    void failQueued();
    void dispatchRequest(DeviceRequest request);
    bool replyVersion(const DeviceRequest& request, const std::string& host);
    bool replyDeviceInfo(const DeviceRequest& request, const DanteDnssdDevice& record,
                         std::uint64_t registration);
    bool writeSetting(const DeviceRequest& request, const std::string& host);
    // `change`: the request it serves, which bounds it (none: the switch-off when its time is up).
    bool setIdentify(const std::string& host, bool on, const DeviceRequest* change = nullptr);
    void sendReply(const DeviceRequest& request, const HBMsgPacket& packet);
    // Whether the change was made within a read's bound of now; whether it may still go out:
    // that, and its device's requests not purged since the thread took it (its window showed it
    // undone).
    bool madeWithinBound(const DeviceRequest& change) const;
    bool changeGoesNow(const DeviceRequest& change);
    // The end of the change's bound on the transport's clock: the write and any check of who
    // answers before it end by then.
    HttpApiTransport::Deadline changeDeadline(const DeviceRequest& change) const;

    // Takes the devices' turns until nothing is under way, starting the poll's round when it is
    // due; false when a plain request waits (served first; the turns go on after it) or a stop.
    bool takeTurns();
    // Begins a round: a pass of every connected device that has no all-settings read under way.
    void startRound();
    bool roundUnderWay() const;
    // The turn of the device whose turn it is: one read.
    void takeTurn();
    // The next read of the device's pass, or of its oldest all-settings read (which replies once
    // every key is read); whether the device answered it.
    bool pollNext(DeviceTurns& turns);
    bool readNext(DeviceTurns& turns);
    // Starts a window's all-settings read among its device's turns; false when its device is not
    // registered (as that object).
    bool startSettingsRead(const DeviceRequest& request, const std::string& host,
                           std::uint64_t registration);
    bool replySettings(const SettingsRead& read);
    // A device that did not answer: its reads fail, its pass ends.
    void endTurnsOf(DeviceTurns& turns);
    // The stop: every read under way fails.
    void endAllTurns();
    // The device's turns, made at the end of the order when it has none.
    DeviceTurns& turnsOf(const std::wstring& name);
    // A write the device confirmed: a window's read under way that read the key carries `text`.
    void noteWritten(const std::wstring& name, const std::string& keyPath, const std::string& text);
    // Takes the next request, noting the purges of its device so far (purgedSinceTaken).
    std::optional<DeviceRequest> popRequest();
    // Whether the device's requests were purged since the thread took the one it serves.
    bool purgedSinceTaken(const std::wstring& deviceName);
    // A request not served: it fails, and so do its device's requests still queued (its window
    // takes its link down and shows its changes not taken undone).
    void endUnanswered(const DeviceRequest& request);
    void checkPresence();
    void switchIdentifyOff();

    // Appends the setting with the value read (text), or the record's own value without one.
    void appendSetting(HBMsgPacket& packet, const SettingRecord& setting,
                       const std::optional<std::string>& text);
    int appendValue(HBMsgPacket& packet, const SettingRecord& setting, const std::string& text);
    void sendSettingChanged(const std::wstring& name, const SettingRecord& setting,
                            const std::string& text);
    // A poll's read the device did not answer: reported to g_httpMessageCallback as the
    // time-out reply of an all-settings read, which takes its window's link down.
    void reportPollNotAnswered(const std::wstring& name, std::uint64_t registration);

    // Runs `use` on the registered device of the name under the lock, and gives the
    // registration's number; false when the name is not registered, or with another object
    // than `expected` when that is given.
    template <class Use>
    bool withDevice(const std::wstring& name, const HarbrookDevice* expected,
                    std::uint64_t& registration, Use&& use);
    // Whether that registration of the name still holds (the second needs mutex_).
    bool stillRegistered(const std::wstring& name, std::uint64_t registration) const;
    bool isCurrentLocked(const std::wstring& name, std::uint64_t registration) const;
    // Stores the value last read at the key path for that registration; false when it no
    // longer holds (the value goes nowhere).
    bool rememberValue(const std::wstring& name, std::uint64_t registration,
                       const std::string& keyPath, const std::string& text, bool* changed);
    // The registered devices to poll and check (those whose window link state is 1).
    std::vector<Connected> connectedDevices() const;

    DanteDnssd& discovery_;
    const Settings settings_;
    HttpApiTransport transport_;  // the thread's own
    RequestQueue queue_;          // has its own lock
    // Guards stopped_ with the pushes that read it; apart from mutex_, under which the thread
    // reads device objects, so queueing a request never waits for that nor nests with it.
    std::mutex queueMutex_;
    // Requests fail at once until the thread starts again; written under queueMutex_, read
    // without it by the thread's reads, which end when it is set.
    std::atomic<bool> stopped_{false};
    // Under queueMutex_: per device, how often its requests were purged (its window took its
    // link down), and that count for the request the thread serves when it was taken. A change
    // taken before a purge is not sent: its window showed it undone.
    std::map<std::wstring, std::uint64_t, std::less<>> purges_;
    std::uint64_t takenAfterPurges_ = 0;

    // The thread's own: the devices with a read under way, in the order of their turns, whose
    // turn comes next, and when the poll's next round may start (passInterval after the last
    // one started).
    std::vector<DeviceTurns> turns_;
    std::size_t nextTurn_ = 0;
    std::chrono::steady_clock::time_point nextRound_{};

    mutable std::mutex mutex_;  // guards everything below
    std::map<std::wstring, Registration, std::less<>> registered_;
    std::uint64_t registrations_ = 0;
    // Per device: the value last read for each key path.
    std::map<std::wstring, std::map<std::string, std::string>, std::less<>> lastValues_;
    // Devices reported lost whose advert has not come back yet.
    std::set<std::wstring, std::less<>> reportedLost_;
    // Host name -> when identify is switched off.
    std::map<std::string, std::chrono::steady_clock::time_point> identifyDeadlines_;
};
