#pragma once

// DnssdAPI: the service that serves the HTTP-API models in place of the worker's ConMon
// transport. The request layer hands it every request for such a model (HttpApiRequestQueue);
// it reads and writes the device's values over HTTP through the discovery (DanteDnssd) and
// turns the results into ordinary vendor packets, passed to the same callbacks a ConMon reply
// or an unsolicited device message reaches. It polls the connected registered devices for
// changed values (reported as unsolicited messages to g_httpMessageCallback) and every
// presencePasses pass intervals (10 s) it reports devices whose advert was withdrawn
// (g_httpDeviceLostCallback).
//
// Its thread decides what each device is asked, and runs every callback; the exchanges (one read
// or write each, through the discovery, which waits for the device) run on lanes (ExchangeLanes:
// threads with a transport of their own), so the thread never waits for a device, and a device
// never waits for another's exchange: a device has one exchange under way at most, on its own home
// lane, and one that does not answer holds only that lane (a device homed on the same lane and
// waiting moves to another once the lane has been held 1 s, heldAfter). A device is asked, in this
// order: a read of its asked again (below) once due; an identify switch-off that is due; its queued
// requests in their order (a probe after the other requests; a version or device information read,
// a write, identify: one exchange each; an all-settings read joins its reads); its windows'
// all-settings reads under way, oldest first, one key an exchange; else its pass of the poll, one
// key an exchange. A connected device's pass (window link state 1) starts at most every
// passInterval (2 s) after its last one started; a device whose window reads all its settings has
// its pass in that read.
//
// A read the device does not answer is asked again once, retryWait (1 s) later; meanwhile its
// device's queued requests go, and nothing else of that read (a version or device information
// read asked again holds its device's other requests until then). A key that got no answer either
// time is lost:
// - in a window's all-settings read it carries what a key without a value carries (below), and
//   the read goes on; the read ends at a lost key when the device answered none of its keys since
//   the read began or since its last lost key (it answers nothing now): the reply is made of the
//   keys read, or, when it read none, the read fails, and so do its device's other reads;
// - in the poll it ends the device's pass (the next begins after it, Registration::pollFrom, at
//   most passInterval after the pass began); when the device answered none of that pass's keys it
//   is reported to g_httpMessageCallback as the time-out reply of an all-settings read;
// - a version or device information read fails.
// A failed read or a reported pass takes its window's link down. Writes and identify are asked
// once (a write that got no answer may have reached the device). A request for a device the
// discovery lists unreachable fails at once and brings the discovery's re-probe of it forward.
//
// A change (a mic-pre write, identify) goes out within a read's bound (failOverMs, 8 s) of its
// making (DeviceRequest::made) or not at all: one taken later fails unsent, and the last check is
// made right before the write's bytes go out, after any check of who answers there. Neither is a
// change sent that the thread took before its window's purge (the window showed it undone). A
// change waits at most for its device's exchange under way and its device's requests queued
// before it.
//
// Kinds served: GetVersionId, GetAllDeviceSettingsId, GetDeviceInfoId (replies),
// SetMicPreBusSettingsId (the write; its callback gets a reply with code 0 once the device
// confirmed it, and only then is the value written the one the poll compares with, and the one a
// window's read under way carries for a key it read before) and IdentifyDeviceId (identify on for
// 6 s, then off; code 0). The HTTP-API models carry HTTP key paths on their mic-pre settings only,
// so no other set-type message could reach such a device: every request the service cannot serve
// (another kind, a virtual device, a device without an active record, a change past its bound, a
// write that no endpoint confirmed, a request whose device was unregistered meanwhile) ends with
// failRequest, so its callback always hears once. So does every request still queued, being
// served or read when the service stops, and every request of a device still queued when one of
// its requests fails or a poll's pass of it is reported (its window takes its link down and shows
// its changes not taken undone).
//
// A read that gives no value (no answer, an error status, malformed JSON, a reply of another
// form) changes nothing: the poll reports no change, a reply carries the value the device object
// holds for that key. An answer without a value is the device's (it lacks that key), and its other
// keys are read. A reply the device did not answer at all (DanteDnssd::getValue's `reached`:
// silence, or replies that are not its answers, another device's included) is not made: the
// request fails as a time-out does, so a window is not shown its object's values, or another
// device's, as read from a device that never answered. Whether the device is gone is decided by
// its advert alone: a device whose advert was withdrawn is reported lost once, and again only after
// it came back.
//
// Threads: one lock guards the registered devices, which the device manager changes while the
// service polls. The thread touches a device object only under that lock and only while it is
// registered: it copies what a request or a poll needs (host, key paths, setting records), and
// the lanes read over HTTP outside the lock. So unregisterDevice returns at once, whatever the
// device does, and the object may be deleted then; an exchange still under way ends on its lane
// and its result goes nowhere (each registration has its own number, so a device registered
// again under the same name does not take the old one's results). A stop ends the lanes' exchanges
// through their transports' abandon, so the thread and its lanes end within about 100 ms.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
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
#include "comm/httpapi/exchange_lanes.h"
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
        // How long after a read that got no answer it is asked again.
        std::chrono::milliseconds retryWait{1000};
        ExchangeLanes::Settings lanes;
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

    // Asks the thread to end: the exchanges under way are abandoned and nothing more is asked,
    // so the thread ends within about 100 ms whatever the devices do. Every queued request, those
    // being served, and every request queued until the thread is started again end with
    // failRequest.
    void stop() override;

    // --- Steps, public for their tests and benchmark ------------------------------------------
    // A pass of every registered device whose window link state is 1 started now, whenever its
    // last one started, served as the thread serves them (their changed values reported) until
    // they ended and nothing else is under way; true then, false after a stop. Not while the
    // thread runs.
    bool pollOnce();
    // The key path of a setting of the device: "%s[%d]" with the channel when the setting has
    // one and the device has at least two lists of its type; empty without a key path.
    static std::string keyPathOf(const HarbrookDevice& device, const SettingRecord& setting);

protected:
    void run() override;

private:
    using Clock = std::chrono::steady_clock;
    using Exchange = ExchangeLanes::Exchange;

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
        // The key its next pass begins at: the one after the key that ended its last pass
        // unanswered, so a lost read does not keep the keys after it from ever being read.
        std::string pollFrom;
    };
    // A device's pass of the poll: its number, its settings with a key path, the next to read,
    // whether the device answered one of them, and when the next is asked again after it got no
    // answer.
    struct PollPass {
        std::uint64_t number = 0;
        Connected device;
        std::vector<PolledSetting> reads;
        std::size_t next = 0;
        bool answered = false;
        std::optional<Clock::time_point> retryAt;
    };
    // A window's all-settings read under way: its number (as a pass's: an answer finds what it
    // belongs to by it), its request, the lists of its reply, the settings with a key path in the
    // reply's order (list, position) with the value read of each (none: the reply carries the
    // device object's), the next to read, whether the device answered one of them (at all, and
    // since the read began or its last lost key), and when the next is asked again after it got
    // no answer.
    struct SettingsRead {
        std::uint64_t number = 0;
        DeviceRequest request;
        std::uint64_t registration = 0;
        std::vector<SettingsBlock> blocks;
        std::vector<std::pair<std::size_t, std::size_t>> keys;
        std::vector<std::optional<std::string>> values;
        std::size_t next = 0;
        bool answered = false;
        bool answeredSinceLost = false;
        std::optional<Clock::time_point> retryAt;
    };
    // A request taken from the queue, with its device's purge count then.
    struct Taken {
        DeviceRequest request;
        std::uint64_t purges = 0;
    };
    // What a lane needs of a change to tell whether it may still go out (a lane holds no request:
    // its callback stays on the thread).
    struct ChangeBound {
        Clock::time_point made;
        std::wstring device;
        std::uint64_t purges = 0;
    };
    // What the thread has under way with a device (by host): a version or device information
    // read asked again at its time, its windows' all-settings reads, oldest first, its pass of
    // the poll, and when its next pass may start; the device last polled there.
    struct DeviceWork {
        std::optional<std::pair<Taken, Clock::time_point>> askAgain;
        std::deque<SettingsRead> reads;
        std::optional<PollPass> pass;
        Clock::time_point nextPass{};
        std::optional<Connected> polled;
    };
    // A read's outcome on its lane: whether the device answered, and the value.
    struct KeyRead {
        bool reached = false;
        std::optional<std::string> text;
    };

    // The lists of list types 0 to 6 of the device with every setting, in the order of the
    // all-settings reply; the poll reads those with a key path. Needs mutex_ (withDevice).
    static std::vector<SettingsBlock> settingsBlocks(const HarbrookDevice& device);
    void failQueued();

    // One step of the thread: the exchanges that ended, what came due, the queued requests'
    // devices, then every exchange that may start. `poll`: the poll's passes start when due, and
    // the presence check (not in pollOnce, which ends with the passes it started).
    void serve(bool poll);
    // How long the thread may wait for a request or an exchange's end before its next step.
    std::chrono::milliseconds untilDue(bool poll) const;
    void wakeAt(Clock::time_point when, const std::string& host);
    // The device's next exchange when its lane takes it (the order above); none: nothing to ask
    // now.
    std::optional<Exchange> nextExchange(const std::string& host);
    // Takes the device's next queued request.
    std::optional<Taken> popRequestOf(const std::string& host);
    // The exchange that serves the request; none when it ended without one (served at once,
    // failed, or an all-settings read joined its device's reads). `again`: a read asked again.
    std::optional<Exchange> serveRequest(Taken taken, bool again);
    Exchange readKey(const std::string& host, const std::string& keyPath,
                     std::function<void(KeyRead read)> answered);
    Exchange readVersion(Taken taken, bool again);
    std::optional<Exchange> readDeviceInfo(const Taken& taken, const DanteDnssdDevice& record,
                                           std::uint64_t registration, bool again);
    std::optional<Exchange> writeSetting(const Taken& taken);
    Exchange setIdentifyOn(const Taken& taken);
    Exchange setIdentifyOff(const std::string& host);
    // Writes a change on the lane, within its bound and unless purged since (changeGoesNow);
    // whether the device confirmed it.
    bool writeChange(HttpApiTransport& transport, const ChangeBound& change,
                     const std::string& host, const std::string& keyPath, const std::string& value);
    // The reply with code 0 to a change the device confirmed.
    void confirmChange(const DeviceRequest& change);
    // A version or device information read the device did not answer: asked again once, else
    // it fails.
    void notAnswered(Taken taken, bool again);
    void sendReply(const DeviceRequest& request, const HBMsgPacket& packet);
    // Whether a change made then is within a read's bound of now; whether it may still go out:
    // that, and its device's requests not purged since the thread took it (its window showed it
    // undone). Any thread.
    bool madeWithinBound(Clock::time_point made) const;
    static ChangeBound boundOf(const Taken& change);
    bool changeGoesNow(const ChangeBound& change);
    // The end of the change's bound on the transport's clock: the write and any check of who
    // answers before it end by then.
    HttpApiTransport::Deadline changeDeadline(Clock::time_point made,
                                              const HttpApiTransport& transport) const;

    // Starts the device's pass when it is due and the device is connected (as `polled`).
    void startPassIfDue(const std::string& host, DeviceWork& work, Clock::time_point now);
    // Every connected device: its pass started when due; the work of devices no longer
    // connected forgotten once nothing is under way with them.
    void checkPoll(Clock::time_point now);
    // The next key of the device's pass, or of its oldest all-settings read (which replies once
    // every key is read or the read ends), and what their answers do.
    std::optional<Exchange> nextRead(const std::string& host, DeviceWork& work);
    void passAnswered(const std::string& host, std::uint64_t number, KeyRead read);
    void readAnswered(const std::string& host, std::uint64_t number, KeyRead read);
    void endPass(const std::string& host, DeviceWork& work);
    // Starts a window's all-settings read among its device's reads; false when its device is not
    // registered (as that object).
    bool startSettingsRead(const DeviceRequest& request, const std::string& host,
                           std::uint64_t registration);
    // Ends the device's oldest read with its reply, or fails it without one.
    void replyOldestRead(DeviceWork& work);
    void failOldestRead(DeviceWork& work);
    bool replySettings(const SettingsRead& read);
    // The device answered none of a read: its other reads fail, its pass ends.
    void endReadsOf(DeviceWork& work);
    // The stop: every read under way fails, and every read waiting to be asked again.
    void endAllWork();
    // A write the device confirmed: a window's read under way that read the key carries `text`.
    void noteWritten(const std::string& host, const std::string& keyPath, const std::string& text);
    // Whether the device's requests were purged since the count `purges` was taken.
    bool purgedSince(const std::wstring& deviceName, std::uint64_t purges);
    std::uint64_t purgesOf(const std::wstring& deviceName);
    // A request not served: it fails, and so do its device's requests still queued (its window
    // takes its link down and shows its changes not taken undone).
    void endUnanswered(const DeviceRequest& request);
    // The same, traced as a request not served.
    void notServed(const DeviceRequest& request);
    void checkPresence();
    // The identify switch-offs that are due become their devices' work; notes when the next is.
    void switchIdentifyOff();

    // Appends the setting with the value read (text), or the record's own value without one.
    void appendSetting(HBMsgPacket& packet, const SettingRecord& setting,
                       const std::optional<std::string>& text);
    int appendValue(HBMsgPacket& packet, const SettingRecord& setting, const std::string& text);
    void sendSettingChanged(const std::wstring& name, const SettingRecord& setting,
                            const std::string& text);
    // A poll's pass the device did not answer: reported to g_httpMessageCallback as the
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
    RequestQueue queue_;  // has its own lock
    // Guards stopped_ with the pushes that read it, and the hosts of the requests pushed; apart
    // from mutex_, under which the thread reads device objects, so queueing a request never waits
    // for that nor nests with it.
    std::mutex queueMutex_;
    // Requests fail at once until the thread starts again; written under queueMutex_, read
    // without it by the lanes' exchanges, which end when it is set.
    std::atomic<bool> stopped_{false};
    // Under queueMutex_: per device, how often its requests were purged (its window took its
    // link down). A change taken before a purge is not sent: its window showed it undone.
    std::map<std::wstring, std::uint64_t, std::less<>> purges_;
    // Under queueMutex_: the hosts of the requests queued since the thread last looked.
    std::set<std::string, std::less<>> queuedHosts_;

    // The thread's own: the devices it has work with, the times it wakes a device at (a read
    // asked again, a pass due), its identify switch-offs due, the next check of the poll and of
    // the devices' presence, and the numbers of reads and passes.
    std::map<std::string, DeviceWork, std::less<>> work_;
    std::multimap<Clock::time_point, std::string> wakes_;
    std::set<std::string, std::less<>> identifyOff_;
    Clock::time_point nextPollCheck_{};
    Clock::time_point nextPresence_{};
    std::optional<Clock::time_point> nextIdentifyOff_;
    std::uint64_t readNumbers_ = 0;

    mutable std::mutex mutex_;  // guards the five below
    std::map<std::wstring, Registration, std::less<>> registered_;
    std::uint64_t registrations_ = 0;
    // Per device: the value last read for each key path.
    std::map<std::wstring, std::map<std::string, std::string>, std::less<>> lastValues_;
    // Devices reported lost whose advert has not come back yet.
    std::set<std::wstring, std::less<>> reportedLost_;
    // Host name -> when identify is switched off.
    std::map<std::string, Clock::time_point> identifyDeadlines_;

    // Last: its lanes end before anything their exchanges use goes.
    ExchangeLanes lanes_;
};
