#pragma once

// HBDeviceManager: owns every device object the program controls, one entry per Dante device
// name, with the number of its users (shown windows, venue views). It makes device objects and
// windows, marks devices present or absent when the device list changes, and runs a thread
// that walks the entries in ticks of 100 ms: it subscribes each present device in use to its
// keep-alive and status channels, asks the device list page to open its window, and releases
// entries nobody uses any more.
//
// Seams. The manager knows no window class and no page: the application registers the window
// factory (setWindowFactory) and the device list page's handle (setDeviceListPage), which gets
// WM_USER+4 (open the device's window) and WM_USER+5 (a status changed: lParam 1 subscription,
// 2 presence) carrying the device's Dante name as text, and the handler that reconfirms a
// device with the browse (setReconfirmHandler, run on the user-interface thread while the page
// is there). On the user-interface thread the page handles them at once; the manager's thread posts
// them, since the window joins that thread and must never find it waiting for the window. Windows
// are kept by handle and reached through HBBaseDlg::post, so a window that is gone is never
// touched. Subscriptions go through the ConMon link (setConMonLink), HTTP-API models are registered
// with the HTTP-API device service (setHttpApiService); a release also purges the device's queued
// requests (g_danteApi). The thread calls all three: whoever owns the manager stops its thread
// (stopAndJoin) before any of them goes.
//
// Threads. open, finishOpen, acquire, show, hide, createDeviceDialog and updateDevicePresence run
// on the user-interface thread (they make or touch windows); release, the finders and the counts on
// any thread. One lock guards the map and every entry; it is never held while a message is handled,
// a subscription waits or a window is made, so a page handling WM_USER+4 may call back. The thread
// walks the map by name (the name of the entry it is at), never by an iterator kept across ticks,
// so entries may come and go between its steps. Device objects are shared: a step that works on a
// device, and any thread that found it (findEntry, findDevice), keeps it alive until it is done,
// even when the entry is released meanwhile.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/httpapi/hb_base_thread.h"
#include "settings/device_identity.h"
#include "settings/harbrook_device.h"
#include "ui/framework/window_messages.h"

class ConMonAPI;
class DnssdAPI;
class HBBaseDlg;

// Messages to the device list page.
inline constexpr unsigned kOpenDeviceWindowMessage = WM_USER + 4;  // text: the Dante name
// The subscription a double click asked for has ended (text: the name; lParam: OpenOutcome).
inline constexpr unsigned kDeviceOpenedMessage = WM_USER + 14;
inline constexpr unsigned kDeviceStatusChangedMessage = WM_USER + 5;  // text: name; lParam:
inline constexpr std::intptr_t kStatusWindowLink = 0;                 //   which status
inline constexpr std::intptr_t kStatusSubscription = 1;
inline constexpr std::intptr_t kStatusPresence = 2;

// The device's own states in its local settings list.
inline constexpr int kLocalWindowLink = 0;    // 1 linked, 2 waiting (written by the window)
inline constexpr int kLocalSubscription = 1;  // 1 subscribed, 3 subscription failed
inline constexpr int kLocalPresence = 2;      // 1 present, 0 absent
inline constexpr int kSubscribed = 1;
inline constexpr int kSubscriptionFailed = 3;
inline constexpr int kWindowLinkWaiting = 2;

// The window template of a model without a catalogue row.
inline constexpr int kPlainDeviceWindowTemplate = 131;

// How opening a device for its window went.
enum class OpenOutcome : std::intptr_t {
    Opened = 0,             // subscribed, with its device object (and window, where made)
    ConnectionFailure = 1,  // not subscribed, or no device object or window could be made
    TableFull = 2,          // the ConMon subscription table had no room
    Pending = 3,            // the manager's thread subscribes it and tells the page
};

class HBDeviceManager : public HBBaseThread {
public:
    // The states of the manager thread.
    enum State : int {
        MS_Stopped = 0,
        MS_Restart = 1,
        MS_NextDevice = 2,
        MS_CheckDevice = 3,
        MS_ReleaseDevice = 4,
        MS_WaitReleased = 5,
        MS_CheckSubscription = 6,
        MS_SubscribeKeepAlive = 7,
        MS_SubscribeStatus = 8,
        MS_SubscribeStatusWait = 9,
        MS_OpenDialog = 10,
        MS_WaitConnected = 11,
    };

    // Makes the device's window and creates it modeless; null when either fails (the factory
    // disposes of a window it could not create).
    using WindowFactory =
        std::function<HBBaseDlg*(const DeviceIdentity&, HarbrookDevice*, int templateId)>;
    using DeviceMaker = std::function<std::unique_ptr<HarbrookDevice>(const DeviceIdentity&)>;
    using ReconfirmHandler = std::function<void(const std::wstring& deviceName)>;

    struct Settings {
        std::chrono::milliseconds tick{100};
        // Ticks: the pause before the next pass, the wait for a window to link.
        int restartTicks = 5;
        // The pause before a pass that only tries again the subscriptions that never went out
        // (the worker held, no connection, a full table): the pace of those tries.
        int retryTicks = 20;
        int waitConnectedTicks = 1200;
        // A window asked to close that has not closed by then: the walk goes on and tries again
        // in another pass.
        int waitReleasedTicks = 300;
        int maxFailedAttempts = 3;  // then the device is reconfirmed with the browse
        DeviceMaker makeDevice;     // none: the model factory (createDeviceModel)
    };

    // The entry of one device, as copied out by findEntry. It holds a share of the device
    // object: a thread working on the device keeps it alive while it does, however the entry is
    // released meanwhile (releasing drops only the manager's share).
    struct EntryInfo {
        bool dialogShown = false;
        DeviceIdentity identity;
        std::shared_ptr<HarbrookDevice> device;
        WindowHandle window;
        int failedAttempts = 0;
    };

    HBDeviceManager();
    explicit HBDeviceManager(Settings settings);
    ~HBDeviceManager() override;

    // --- Seams, set at start-up ----------------------------------------------------------
    void setWindowFactory(WindowFactory factory);
    // A change of page (none when it goes) abandons the opens whose answer the old page was
    // posted and has not handled.
    void setDeviceListPage(WindowHandle page);
    void setReconfirmHandler(ReconfirmHandler handler);
    void setConMonLink(ConMonAPI* link);
    void setHttpApiService(DnssdAPI* service);

    // --- The thread -----------------------------------------------------------------------
    // Asks for a pass over the entries and starts the thread when it is not running. While a
    // pass is under way, any number of requests ask for one more pass after it.
    void startThread() override;
    State state() const { return state_; }
    // The passes due: none while the thread is stopped, else the pass under way and at most
    // one after it.
    int pendingPasses() const;

    // --- Entries (see the class comment for the threads) ----------------------------------
    // The page's double click (user-interface thread), which never waits for the network: a
    // device that is subscribed already, a demo device and an HTTP-API model (none needs a
    // subscription) are opened at once (Opened: the page shows the window; or a failure).
    // Any other is subscribed by the manager's thread, which then posts kDeviceOpenedMessage
    // to the page (Pending); a second request for a device whose subscription is under way
    // starts none and is Pending too. The page answers an Opened message with finishOpen.
    // An open whose answer was posted to a page that then goes (setDeviceListPage) is
    // abandoned: nobody is left to make its window.
    OpenOutcome openDevice(const DeviceIdentity& identity);
    // Makes the window of a device the thread has opened (user-interface thread); when none can
    // be made, the open is abandoned. An open is found by the name it was asked for, also when
    // the device was renamed meanwhile; without an open under way, the entry of that name. The
    // entry's name now (the one to show the window under) when it has a window; none
    // otherwise.
    std::optional<std::wstring> finishOpen(std::wstring_view deviceName);
    // Ends an open without its window (any thread): the entry goes when nobody uses it and it
    // has no window.
    void abandonOpen(std::wstring_view deviceName);
    // Gets or makes the device object of a venue-view model and counts a reference; the second
    // identity, when given, is the one used. The device is the entry's, also when another thread
    // made the entry meanwhile. Null for another model or when none can be made.
    HarbrookDevice* acquireDevice(const DeviceIdentity& identity,
                                  const std::optional<DeviceIdentity>& second = std::nullopt);
    // Shows the device's window (or gives a shown one the focus); a hidden window shown
    // counts a reference. False without a window.
    bool showDeviceDialog(std::wstring_view deviceName);
    // Hides a shown window and drops its reference. False when it was not shown.
    bool hideDeviceDialog(std::wstring_view deviceName);
    // The page's answer to WM_USER+4: makes the window of an entry that has a device and no
    // window (createDeviceDialog). True when the entry has a window now.
    bool openDeviceDialog(std::wstring_view deviceName);
    // Forgets the entry's window (it is gone or going) and its failed attempts.
    void detachDeviceDialog(std::wstring_view deviceName);
    // The entry's window is going while the page still waits before it releases the device
    // (releaseDevice): forgets the window like detachDeviceDialog and keeps one use for that
    // release (the shown window's, or a new one for a hidden window), so the thread's walk does
    // not release the entry meanwhile and a window shown again for it counts its own use.
    void holdClosedDevice(std::wstring_view deviceName);
    // Drops one reference; at none (and no open under way), unsubscribes the device,
    // unregisters it from the HTTP-API service, removes the entry and deletes the device
    // object (once no step of the thread uses it). The window is not touched.
    void releaseDevice(std::wstring_view deviceName);
    // After the ConMon service came back: every entry with a window (not virtual, not an
    // HTTP-API model) is subscribed again by the thread's walk, which sets its subscription
    // status as for a new device, then asks the window to refresh, which links it again; a
    // subscription that cannot go out yet (the worker held) is tried again every retryTicks
    // while the window is open. Any thread.
    void resubscribeOpenDevices();
    // Marks the listed devices present and the others absent; follows a device whose Dante
    // name changed (listed with the new name and the old one as default name); asks the open
    // window of an HTTP-API device that is listed again to read its device afresh, which links
    // it again. True when anything changed.
    bool updateDevicePresence(const std::vector<DeviceIdentity>& listed);

    // A share of the device object (see EntryInfo); none when the name has no entry.
    std::optional<EntryInfo> findEntry(std::wstring_view deviceName) const;
    std::shared_ptr<HarbrookDevice> findDevice(std::wstring_view deviceName) const;
    WindowHandle findDialog(std::wstring_view deviceName) const;
    // The name of the entry whose window it is (a window keeps its entry whatever the device is
    // called now); none when no entry has it.
    std::optional<std::wstring> findDialogOwner(WindowHandle window) const;
    std::size_t deviceCount() const;
    std::vector<std::wstring> deviceNames() const;

    // Makes the device's window when its subscription status is 1: the catalogue row's
    // template (131 without a row), made and created by the factory. User-interface thread; no
    // window: an empty handle.
    WindowHandle createDeviceDialog(HarbrookDevice* device);
    // Sets the subscription status and tells the page (WM_USER+5, lParam 1).
    void setDeviceStatus(HarbrookDevice& device, int value);
    // Sets the presence and tells the page (WM_USER+5, lParam 2).
    void notifyDeviceStatus(HarbrookDevice& device, int value);

    // The user-facing text of the last failed subscription of a full ConMon subscription
    // table; empty when the last attempt did not fail for that reason.
    std::wstring lastFailureMessage() const;

protected:
    void run() override;

private:
    struct DeviceEntry {
        bool dialogShown = false;
        DeviceIdentity identity;
        std::shared_ptr<HarbrookDevice> device;
        WindowHandle window;
        int failedAttempts = 0;
        // The open made the entry: when no window comes of it, the entry goes again.
        bool openMadeEntry = false;
        // The service came back: subscribe again although the entry has a window. Counted, so
        // that a request made while the walk subscribes the entry is kept for the next pass:
        // a subscription serves the requests made before it started.
        unsigned resubscribesAsked = 0;
        unsigned resubscribesServed = 0;
        bool resubscribeDue() const { return resubscribesAsked != resubscribesServed; }
        // The thread asked the page for the window (posted) and the page has not handled it.
        bool windowAsked = false;
        // While an open is under way (its window is still to be made; the thread leaves the
        // entry alone): the name it was asked for, the entry's key until a rename.
        std::optional<std::wstring> openName;
        bool opening() const { return openName.has_value(); }
        // The open's answer was posted to the page, which has not handled it yet.
        bool openAnswerPosted = false;
    };
    using EntryMap = std::map<std::wstring, DeviceEntry, std::less<>>;

    // One step of the thread, and its parts (hb_device_manager_thread.cpp).
    void step();
    void checkDevice();
    void releaseUnused();
    // The check of the entry at the cursor and, when nobody uses it, its release in one tick.
    void checkAndRelease();
    void waitReleased();
    void checkSubscription();
    void subscribeStatus();
    // Both channels made: the device counts as subscribed once its keep-alive channel is
    // still there (it is not when the service's connection changed between the two).
    void confirmSubscription();
    void markSubscribed();
    void openDialog();
    void waitConnected();
    void failAttempt(const char* stateName);
    bool subscribeEntry(std::uint16_t channelType, const DeviceIdentity& identity,
                        HarbrookDevice& device);
    // The entry's subscription never went out: it is marked failed, the walk's own keep-alive
    // subscription (when it made one) ends, and another pass is due.
    void notSent(const DeviceIdentity& identity, HarbrookDevice& device);
    // The entry the walk is at; null when it was removed meanwhile (or past the last). Needs
    // mutex_.
    DeviceEntry* cursorEntryLocked();
    // The walk starts a check: at the entry it is at or, when that was removed meanwhile, at
    // the next one by name (the cursor moves there); null past the last. Needs mutex_.
    DeviceEntry* checkedEntryLocked();
    // The device of the entry at the cursor and its identity, copied under the lock; null when
    // there is no such entry or it has no device.
    std::shared_ptr<HarbrookDevice> cursorDevice(DeviceIdentity& identity);
    // After an entry was released: the walk goes on at the next one by name.
    void resumeAfterRelease();

    // The first half of an open: the entry claimed and marked opening, the subscription (when
    // `maySubscribe`; it waits for the service), the device object. Pending, with nothing
    // done, while the name's last entry is still being released, while another open of the
    // name runs, or when a subscription is needed and not allowed.
    OpenOutcome prepareOpen(const DeviceIdentity& identity, bool maySubscribe);
    // The thread serves the opens asked for (before each step).
    void serveOpenRequests();
    // The entry of the open under way that was asked for `deviceName` (under that name, or the
    // one the device was renamed to since); end() when there is none. Needs mutex_.
    EntryMap::iterator openEntryLocked(std::wstring_view deviceName);
    // The open of the entry has ended: its marks are cleared. Needs mutex_.
    static void endOpenLocked(DeviceEntry& entry);
    bool isReleasingLocked(std::wstring_view deviceName) const;

    // Subscribes both channels for an open; a failure whose request went out is ended.
    OpenOutcome subscribe(const DeviceIdentity& identity);
    void unsubscribe(const DeviceIdentity& identity);
    ConMonAPI* currentLink() const;
    std::unique_ptr<HarbrookDevice> makeDevice(const DeviceIdentity& identity) const;
    // The message to the page: handled at once on the user-interface thread, posted from any
    // other.
    // False when it was dropped (no page, or it is gone).
    bool tellPage(unsigned message, std::intptr_t lParam, const std::wstring& name);
    void releaseLocked(std::unique_lock<std::mutex>& lock, EntryMap::iterator entry);
    // One more pass after the one under way (or the first, when none is). Needs mutex_.
    void askPassLocked();
    // The entry's window is gone or going: forgets it and its failed attempts. Needs mutex_.
    static void forgetWindowLocked(DeviceEntry& entry);

    const Settings settings_;

    mutable std::mutex mutex_;  // guards everything below
    EntryMap entries_;
    int pendingPasses_ = 0;
    WindowFactory windowFactory_;
    WindowHandle page_;
    ReconfirmHandler reconfirm_;
    ConMonAPI* link_ = nullptr;
    DnssdAPI* httpService_ = nullptr;
    std::wstring lastFailure_;
    // The opens the thread is asked for, oldest first (one per name).
    std::vector<DeviceIdentity> openRequests_;
    // Names whose released entry is still being unsubscribed and unregistered (how many such
    // releases run): no new entry of the name subscribes or registers before they are done,
    // so a release never ends the subscription or registration of a newer entry.
    std::map<std::wstring, int, std::less<>> releasing_;

    // The walk, on the manager thread only.
    std::atomic<State> state_{MS_Stopped};
    // The name of the entry the walk is at, which other threads may remove or rename between
    // its steps: the walk goes on by name, never by position, so no entry is passed over.
    std::optional<std::wstring> cursor_;  // none: past the end
    int countdown_ = 0;
    bool subscribeSucceeded_ = false;
    // The walk's keep-alive request for the entry it subscribes went out: a failure ends it.
    bool keepAliveSent_ = false;
    // A subscription of this pass never went out: another pass follows after retryTicks.
    bool retryDue_ = false;
    // The entry's resubscription requests made before its subscription started.
    unsigned resubscribesAsked_ = 0;
    // The entry's two channels were made again in this pass (its keep-alive had gone).
    bool pairMadeAgain_ = false;
};
