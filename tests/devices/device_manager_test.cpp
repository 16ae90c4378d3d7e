// The device manager against the stand-in ConMon service: a running worker with the ConMon
// link, simulated devices, a device list page that records the manager's messages and opens
// windows on WM_USER+4 as the program's page does, and a window factory that makes plain
// device windows.

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "comm/httpapi/dnssd_api.h"
#include "devices/hb_device_manager.h"
#include "models/catalog.h"
#include "models/model_factory.h"
#include "peers/httpapi/http_api_stack.h"
#include "res/dialogs/example_dialogs.h"
#include "settings/ansi_text.h"
#include "settings/current_device.h"
#include "settings/hb_msg_id.h"
#include "tests/ui/framework/gui_test_support.h"
#include "tests/ui/helperdialogs/worker_stack.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/ui_thread.h"

namespace {

using namespace std::chrono_literals;

// A device window: closes itself when the manager asks it to, as device windows do.
class TestWindow : public HBBaseDlg {
public:
    TestWindow() : HBBaseDlg(kExampleDeviceWindow, nullptr) {}
    void OnCancel() override { destroyWindow(); }
    void refreshDevice() override { ++refreshes; }
    std::atomic<int> refreshes{0};
};

// The device list page: records WM_USER+5, opens the window on WM_USER+4 and, as the
// program's page does, makes and shows the window of a device the thread opened (WM_USER+14).
class TestPage : public Dialog {
public:
    explicit TestPage(HBDeviceManager& manager) : Dialog(kExampleDialog, nullptr) {
        setMessageHandler(kOpenDeviceWindowMessage, [&manager](const WindowMessage& message) {
            manager.openDeviceDialog(message.text);
            return std::intptr_t{0};
        });
        setMessageHandler(kDeviceOpenedMessage, [this, &manager](const WindowMessage& message) {
            if (beforeOpenAnswer) beforeOpenAnswer();
            std::optional<std::wstring> opened;
            if (static_cast<OpenOutcome>(message.lParam) == OpenOutcome::Opened)
                opened = manager.finishOpen(message.text);
            if (opened) manager.showDeviceDialog(*opened);
            std::lock_guard lock(mutex);
            openAnswers.emplace_back(message.text, opened.has_value());
            return std::intptr_t{0};
        });
        setMessageHandler(kDeviceStatusChangedMessage, [this](const WindowMessage& message) {
            std::lock_guard lock(mutex);
            statusMessages.emplace_back(message.text, message.lParam);
            return std::intptr_t{0};
        });
    }
    bool received(const std::wstring& name, std::intptr_t which) { return count(name, which) > 0; }
    std::size_t count(const std::wstring& name, std::intptr_t which) {
        std::lock_guard lock(mutex);
        return std::count(statusMessages.begin(), statusMessages.end(), std::pair{name, which});
    }
    // The answers to opens the page handled for the device, and whether the last one opened it.
    std::size_t openAnswerCount(const std::wstring& name) {
        std::lock_guard lock(mutex);
        return std::count_if(openAnswers.begin(), openAnswers.end(),
                             [&](const auto& answer) { return answer.first == name; });
    }
    bool lastOpenSucceeded(const std::wstring& name) {
        std::lock_guard lock(mutex);
        const auto last = std::find_if(openAnswers.rbegin(), openAnswers.rend(),
                                       [&](const auto& answer) { return answer.first == name; });
        return last != openAnswers.rend() && last->second;
    }
    std::function<void()> beforeOpenAnswer;
    std::mutex mutex;
    std::vector<std::pair<std::wstring, std::intptr_t>> statusMessages;
    std::vector<std::pair<std::wstring, bool>> openAnswers;
};

// A venue-view model whose device the stand-in serves, and one it does not know.
constexpr wchar_t kVenueModel[] = L"616";

class DeviceManagerTest : public ::testing::Test {
protected:
    DeviceManagerTest() : DeviceManagerTest(WorkerStack::quickSettings(), quick()) {}
    DeviceManagerTest(ConMonAPI::Settings link, HBDeviceManager::Settings walk)
        : stack(std::move(link)), manager(std::move(walk)) {}

    void SetUp() override {
        ASSERT_TRUE(isVenueViewModel(kVenueModel));
        ASSERT_TRUE(stack.started());
        manager.setConMonLink(stack.link.get());
        manager.setWindowFactory([this](const DeviceIdentity&, HarbrookDevice* device, int id) {
            return makeWindow(device, id);
        });
        ASSERT_TRUE(page.create());
        manager.setDeviceListPage(page.handle());
    }

    void TearDown() override {
        manager.stopAndJoin();
        for (const std::wstring& name : manager.deviceNames()) {
            destroyWindowOf(name);
            releaseAll(name);
        }
        if (!pageGone) page.destroyWindow();
        processPendingEvents();
    }

    // The page goes as the program's does: its detach tells the manager, then it is destroyed.
    void destroyPage() {
        manager.setDeviceListPage({});
        page.destroyWindow();
        pageGone = true;
        processPendingEvents();
    }

    TestWindow* makeWindow(HarbrookDevice* device, int templateId) {
        templateIds.push_back(templateId);
        auto* window = new TestWindow;
        window->device = device;
        EXPECT_TRUE(window->create());
        return window;
    }

    static HBDeviceManager::Settings quick() {
        HBDeviceManager::Settings settings;
        settings.tick = 5ms;
        return settings;
    }

    static TestWindow* windowOf(WindowHandle handle) {
        return dynamic_cast<TestWindow*>(findWindow(handle));
    }
    void destroyWindowOf(const std::wstring& name) {
        if (TestWindow* window = windowOf(manager.findDialog(name))) window->destroyWindow();
    }
    // Drops every use of the entry (bounded: an entry kept by an open that never ended stays).
    void releaseAll(const std::wstring& name) {
        for (int use = 0; use < 16 && manager.findDevice(name) != nullptr; ++use)
            manager.releaseDevice(name);
    }

    // Opens the device's window as the page's double click does: at once, or by the page when
    // the thread has subscribed the device; the window is shown (a use), and the thread's pass
    // is over. True when the window was made.
    bool open(const DeviceIdentity& identity) {
        const std::wstring& name = identity.deviceName;
        const std::size_t answers = page.openAnswerCount(name);
        const OpenOutcome outcome = manager.openDevice(identity);
        if (outcome == OpenOutcome::Opened) return manager.showDeviceDialog(name);
        if (outcome != OpenOutcome::Pending) return false;
        return walkUntil([&] { return page.openAnswerCount(name) > answers; }) &&
               walkUntil([&] { return manager.isStartable(); }) && page.lastOpenSucceeded(name);
    }

    // A demo device of a venue-view model.
    static DeviceIdentity demoDevice() {
        DeviceIdentity demo;
        demo.deviceName = L"HB-M616-DEMO";
        demo.defaultName = demo.deviceName;
        demo.modelNumber = kVenueModel;
        demo.isVirtual = true;
        return demo;
    }

    // The identity of a device that is present in the network (a venue view passes it as
    // the second identity).
    static DeviceIdentity present(const SimulatedDevice& device) { return device.identity(); }

    // The service handles an unsubscription on its own thread: wait until it has.
    bool unsubscribed(std::uint16_t channel, const std::string& name) {
        return processEventsUntil([&] { return !stack.service.isSubscribed(channel, name); });
    }

    bool walkUntil(const std::function<bool()>& done) { return processEventsUntil(done, 20000); }

    const bool templates_ = (registerExampleDialogs(), true);
    WorkerStack stack;
    HBDeviceManager manager;
    TestPage& page = *new TestPage(manager);  // deletes itself once destroyed
    bool pageGone = false;
    std::vector<int> templateIds;
};

TEST_F(DeviceManagerTest, AnOpenSubscribesAndMakesTheWindowShowAndHideCountReferences) {
    SimulatedDevice& desk = stack.addDevice(L"desk-614", L"614");
    ASSERT_TRUE(open(desk.identity()));
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-614"));
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "desk-614"));
    HarbrookDevice* device = manager.findDevice(L"desk-614").get();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->localList->getInt(kLocalSubscription), kSubscribed);
    EXPECT_EQ(device->localList->getInt(kLocalPresence), 1);
    EXPECT_EQ(templateIds, std::vector<int>{findCatalogEntry(L"614")->windowTemplateId});
    EXPECT_TRUE(page.received(L"desk-614", kStatusSubscription));
    EXPECT_TRUE(page.received(L"desk-614", kStatusPresence));

    // Opening it again reuses device and window; the shown window only gets the focus.
    ASSERT_TRUE(open(desk.identity()));
    EXPECT_EQ(manager.findDevice(L"desk-614").get(), device);
    EXPECT_EQ(templateIds.size(), 1u);
    EXPECT_TRUE(manager.showDeviceDialog(L"desk-614"));
    EXPECT_EQ(device->referenceCount, 1);
    ASSERT_TRUE(
        processEventsUntil([&] { return windowOf(manager.findDialog(L"desk-614"))->isVisible(); }));
    EXPECT_TRUE(manager.hideDeviceDialog(L"desk-614"));
    EXPECT_FALSE(manager.hideDeviceDialog(L"desk-614"));
    EXPECT_EQ(device->referenceCount, 0);

    destroyWindowOf(L"desk-614");
    manager.releaseDevice(L"desk-614");
    EXPECT_EQ(manager.deviceCount(), 0u);
    EXPECT_TRUE(unsubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-614"));
    EXPECT_TRUE(unsubscribed(CONMON_CHANNEL_TYPE_STATUS, "desk-614"));
}

TEST_F(DeviceManagerTest, AnUnknownDeviceIsRefusedAndLeavesNoEntryNorSubscription) {
    DeviceIdentity ghost;
    ghost.deviceName = L"ghost-614";
    ghost.defaultName = L"ghost-614";
    ghost.modelNumber = L"614";
    EXPECT_FALSE(open(ghost));
    EXPECT_EQ(manager.deviceCount(), 0u);
    EXPECT_TRUE(unsubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "ghost-614"));
    EXPECT_TRUE(manager.lastFailureMessage().empty());
}

TEST_F(DeviceManagerTest, AnHttpApiModelIsRegisteredWithTheHttpApiServiceInsteadOfSubscribed) {
    DanteDnssd discovery;
    DnssdAPI httpService(discovery);
    manager.setHttpApiService(&httpService);
    DeviceIdentity box;
    box.deviceName = L"HB 8613A Stage";
    box.defaultName = L"hb8613a-1";
    box.modelNumber = L"8613A";
    ASSERT_TRUE(open(box));
    EXPECT_TRUE(httpService.isRegistered(L"HB 8613A Stage"));
    EXPECT_EQ(stack.service.count(CONMON_IPC_OPCODE_SUBSCRIBE), 0u);
    EXPECT_TRUE(manager.findDialog(L"HB 8613A Stage"));

    destroyWindowOf(L"HB 8613A Stage");
    releaseAll(L"HB 8613A Stage");
    EXPECT_FALSE(httpService.isRegistered(L"HB 8613A Stage"));
    EXPECT_EQ(manager.deviceCount(), 0u);
}

// A device opened again while the release of its name is still under way (here: from the end
// of its request that the release purges, between the entry's removal and its unregistration)
// is registered with the HTTP-API service once it is open: the release never unregisters the
// newer entry.
TEST_F(DeviceManagerTest, AnOpenOverlappingTheReleaseOfItsNameLeavesTheNewEntryRegistered) {
    DanteDnssd discovery;
    DnssdAPI httpService(discovery);  // its thread does not run: the request stays queued
    manager.setHttpApiService(&httpService);
    stack.api.setHttpApiQueue(&httpService);
    DeviceIdentity box;
    box.deviceName = L"HB 8613A Stage";
    box.defaultName = L"hb8613a-1";
    box.modelNumber = L"8613A";
    ASSERT_TRUE(open(box));
    destroyWindowOf(box.deviceName);
    ASSERT_TRUE(manager.hideDeviceDialog(box.deviceName));
    DeviceRequest waiting;
    waiting.kind = GetDeviceInfoId;
    waiting.identity = box;
    waiting.device = manager.findDevice(box.deviceName).get();
    std::optional<OpenOutcome> reopened;
    waiting.callback = [&](const std::wstring&, int, const HBMsgPacket&) {
        reopened = manager.openDevice(box);
    };
    httpService.queueRequest(waiting);

    manager.releaseDevice(box.deviceName);
    ASSERT_EQ(reopened, OpenOutcome::Pending);  // the thread opens it once the release is over
    ASSERT_TRUE(walkUntil([&] { return page.openAnswerCount(box.deviceName) > 0; }));
    EXPECT_TRUE(page.lastOpenSucceeded(box.deviceName));
    EXPECT_TRUE(httpService.isRegistered(box.deviceName));

    destroyWindowOf(box.deviceName);
    releaseAll(box.deviceName);
    stack.api.setHttpApiQueue(nullptr);
    manager.setHttpApiService(nullptr);
}

TEST_F(DeviceManagerTest, AFullSubscriptionTableRefusesAtOnceNamingTheLimitAndAReleaseFreesIt) {
    std::vector<SimulatedDevice*> devices;
    for (int i = 0; i <= ConMonAPI::kMaxSubscribedDevices; ++i)
        devices.push_back(&stack.addDevice(L"dev-" + std::to_wstring(i), L"614"));
    for (int i = 0; i < ConMonAPI::kMaxSubscribedDevices; ++i)
        ASSERT_TRUE(stack.link->subscribeDevice(devices[i]->identity())) << i;
    const std::size_t subscribes = stack.service.count(CONMON_IPC_OPCODE_SUBSCRIBE);
    const std::size_t unsubscriptions = stack.service.count(CONMON_IPC_OPCODE_UNSUBSCRIBE);

    const DeviceIdentity last = devices.back()->identity();
    EXPECT_FALSE(open(last));
    EXPECT_EQ(stack.service.count(CONMON_IPC_OPCODE_SUBSCRIBE), subscribes);  // nothing sent
    const std::wstring message = manager.lastFailureMessage();
    EXPECT_NE(message.find(L"96 entries"), std::wstring::npos) << toAnsi(message);
    EXPECT_NE(message.find(L"48 devices"), std::wstring::npos) << toAnsi(message);
    EXPECT_EQ(manager.deviceCount(), 0u);

    stack.link->unsubscribeDevice(devices.front()->identity());
    EXPECT_TRUE(open(last));
    EXPECT_TRUE(manager.lastFailureMessage().empty());
    // The refused open had nothing to end: the only unsubscriptions are the freed device's.
    EXPECT_EQ(stack.service.count(CONMON_IPC_OPCODE_UNSUBSCRIBE), unsubscriptions + 2);
}

TEST_F(DeviceManagerTest, AKeepAliveEntryIsGivenBackWhenTheStatusChannelFindsTheTableFull) {
    std::vector<SimulatedDevice*> devices;
    for (int i = 0; i < ConMonAPI::kMaxSubscribedDevices + 1; ++i)
        devices.push_back(&stack.addDevice(L"dev-" + std::to_wstring(i), L"614"));
    // 47 devices with both channels and one with its keep-alive only: one entry is left.
    for (int i = 0; i < ConMonAPI::kMaxSubscribedDevices - 1; ++i)
        ASSERT_TRUE(stack.link->subscribeDevice(devices[i]->identity())) << i;
    const DeviceIdentity half = devices[ConMonAPI::kMaxSubscribedDevices - 1]->identity();
    ASSERT_EQ(stack.link->subscribeDeviceChannel(half, CONMON_CHANNEL_TYPE_KEEPALIVE),
              ConMonAPI::SubscribeOutcome::Subscribed);

    const DeviceIdentity last = devices.back()->identity();
    ConMonAPI::SubscribeOutcome outcome = ConMonAPI::SubscribeOutcome::Subscribed;
    EXPECT_FALSE(stack.link->subscribeDevice(last, &outcome));
    EXPECT_EQ(outcome, ConMonAPI::SubscribeOutcome::TableFull);
    EXPECT_TRUE(unsubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "dev-48"));
    // The entry it held for a moment is free again.
    EXPECT_EQ(stack.link->subscribeDeviceChannel(half, CONMON_CHANNEL_TYPE_STATUS),
              ConMonAPI::SubscribeOutcome::Subscribed);
}

TEST_F(DeviceManagerTest, TheThreadSubscribesPresentDevicesInUseAndAsksThePageForTheWindow) {
    SimulatedDevice& desk = stack.addDevice(L"desk-616", kVenueModel);
    HarbrookDevice* device = manager.acquireDevice(desk.identity(), present(desk));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->referenceCount, 1);
    EXPECT_EQ(device->localList->getInt(kLocalPresence), 1);
    EXPECT_FALSE(manager.findDialog(L"desk-616"));

    manager.startThread();
    ASSERT_TRUE(walkUntil([&] { return manager.isStartable(); }));
    EXPECT_EQ(device->localList->getInt(kLocalSubscription), kSubscribed);
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "desk-616"));
    EXPECT_TRUE(manager.findDialog(L"desk-616"));
    EXPECT_EQ(manager.state(), HBDeviceManager::MS_Stopped);
    EXPECT_EQ(manager.pendingPasses(), 0);
}

// Every open, release and presence change asks for a pass: a burst of them while the thread
// walks asks for one more pass, not one each (the program's close waits for the thread).
TEST_F(DeviceManagerTest, AnyNumberOfPassesAskedDuringAPassMakeOneMore) {
    SimulatedDevice& desk = stack.addDevice(L"desk-616", kVenueModel);
    ASSERT_NE(manager.acquireDevice(desk.identity(), present(desk)), nullptr);
    manager.startThread();
    // The pass waits for this thread to make the device's window: it is still under way.
    for (int request = 0; request < 1000; ++request)
        manager.startThread();
    EXPECT_EQ(manager.pendingPasses(), 2);
    EXPECT_TRUE(walkUntil([&] { return manager.isStartable(); }));
}

// The window joins the thread (at exit, and before it starts a new one): the walk must never
// wait for the window, so it goes through a device to the wait for its window while the window
// thread serves nothing, and the window can stop it there.
TEST_F(DeviceManagerTest, TheWalkNeverWaitsForTheWindowThread) {
    SimulatedDevice& desk = stack.addDevice(L"desk-616", kVenueModel);
    ASSERT_NE(manager.acquireDevice(desk.identity(), present(desk)), nullptr);
    manager.startThread();
    const auto waiting = [&] { return manager.state() == HBDeviceManager::MS_WaitConnected; };
    const bool reachedUnserved = waitFor(waiting, 10s);
    // A walk that waits for the window goes on once it is served, so the test ends either way.
    ASSERT_TRUE(walkUntil(waiting));
    EXPECT_TRUE(reachedUnserved);
    manager.stopAndJoin();
    EXPECT_TRUE(walkUntil([&] { return manager.findDialog(L"desk-616") != WindowHandle{}; }));
}

TEST_F(DeviceManagerTest, FailedSubscriptionsAreTriedAgainThenTheDeviceIsReconfirmed) {
    std::vector<std::wstring> reconfirmed;
    manager.setReconfirmHandler([&](const std::wstring& name) { reconfirmed.push_back(name); });
    // Listed but unknown to the service: its subscriptions never become active.
    DeviceIdentity ghost;
    ghost.deviceName = L"ghost-616";
    ghost.defaultName = L"ghost-616";
    ghost.modelNumber = kVenueModel;
    HarbrookDevice* device = manager.acquireDevice(ghost, ghost);
    ASSERT_NE(device, nullptr);

    manager.startThread();
    ASSERT_TRUE(walkUntil([&] { return !reconfirmed.empty(); }));
    EXPECT_EQ(reconfirmed, std::vector<std::wstring>{L"ghost-616"});
    EXPECT_EQ(manager.findEntry(L"ghost-616")->failedAttempts, 0);
    EXPECT_EQ(device->localList->getInt(kLocalSubscription), kSubscriptionFailed);
    EXPECT_TRUE(page.received(L"ghost-616", kStatusSubscription));
    // The fourth failure was the last pass asked for.
    ASSERT_TRUE(walkUntil([&] { return manager.isStartable(); }));
    EXPECT_TRUE(unsubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "ghost-616"));
    EXPECT_EQ(reconfirmed.size(), 1u);
}

// The walk's keep-alive request cannot go while the worker is held (a Domain Manager dialog's
// hold): the walk made nothing, so it ends nothing; the subscriptions another user of the link
// made for the device (a configuration load's) stay.
TEST_F(DeviceManagerTest, AWalkWhoseSubscriptionNeverWentOutEndsNoOtherUsersSubscription) {
    SimulatedDevice& desk = stack.addDevice(L"desk-616", kVenueModel);
    ASSERT_TRUE(stack.link->subscribeDevice(desk.identity()));
    HarbrookDevice* device = manager.acquireDevice(desk.identity(), present(desk));
    ASSERT_NE(device, nullptr);
    const std::size_t unsubscriptions = stack.service.count(CONMON_IPC_OPCODE_UNSUBSCRIBE);

    ASSERT_TRUE(stack.hold());
    manager.startThread();
    ASSERT_TRUE(walkUntil([&] { return page.received(L"desk-616", kStatusSubscription); }));
    stack.held = false;
    // A later pass finds the device subscribed.
    ASSERT_TRUE(walkUntil([&] {
        return manager.isStartable() &&
               device->localList->getInt(kLocalSubscription) == kSubscribed;
    })) << device->localList->getInt(kLocalSubscription);
    EXPECT_EQ(stack.service.count(CONMON_IPC_OPCODE_UNSUBSCRIBE), unsubscriptions);
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-616"));
}

// The walk finds the device's keep-alive subscribed by another user (a configuration load) and
// its own status subscription fails: it ends nothing of the other user's, and a later pass
// subscribes the status channel.
TEST_F(DeviceManagerTest, AWalkWhoseStatusSubscriptionFailsEndsNoOtherUsersKeepAlive) {
    SimulatedDevice& desk = stack.addDevice(L"desk-616", kVenueModel);
    ASSERT_EQ(stack.link->subscribeDeviceChannel(desk.identity(), CONMON_CHANNEL_TYPE_KEEPALIVE),
              ConMonAPI::SubscribeOutcome::Subscribed);
    const std::size_t unsubscriptions = stack.service.count(CONMON_IPC_OPCODE_UNSUBSCRIBE);
    // The status channel never reports itself active.
    stack.service.scriptFault(CONMON_IPC_OPCODE_RX_STATUS, {ConMonStandIn::Fault::Kind::Silent});
    HarbrookDevice* device = manager.acquireDevice(desk.identity(), present(desk));
    ASSERT_NE(device, nullptr);

    manager.startThread();
    ASSERT_TRUE(walkUntil([&] {
        return manager.isStartable() &&
               device->localList->getInt(kLocalSubscription) == kSubscribed;
    })) << device->localList->getInt(kLocalSubscription);
    EXPECT_EQ(manager.findEntry(L"desk-616")->failedAttempts, 0);
    EXPECT_EQ(stack.service.count(CONMON_IPC_OPCODE_UNSUBSCRIBE), unsubscriptions);
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-616"));
}

// The service came back while the worker is held (the Domain Manager login dialog holds it) for
// longer than the link waits for it: neither the walk's look nor a subscription went out. Once
// the hold ends, a later pass of the walk's own subscribes the device, and its window stays.
TEST_F(DeviceManagerTest, AWindowsSubscriptionThatNeverWentOutIsMadeOnceTheWorkerIsBack) {
    SimulatedDevice& desk = stack.addDevice(L"desk-614", L"614");
    ASSERT_TRUE(open(desk.identity()));
    const WindowHandle handle = manager.findDialog(L"desk-614");
    const TestWindow* window = windowOf(handle);
    ASSERT_NE(window, nullptr);
    const HarbrookDevice* device = manager.findDevice(L"desk-614").get();
    // The service's new client holds no subscriptions.
    stack.link->unsubscribeDevice(desk.identity());
    ASSERT_TRUE(unsubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-614"));
    ASSERT_TRUE(unsubscribed(CONMON_CHANNEL_TYPE_STATUS, "desk-614"));

    ASSERT_TRUE(stack.hold());
    manager.resubscribeOpenDevices();
    ASSERT_TRUE(walkUntil(
        [&] { return device->localList->getInt(kLocalSubscription) == kSubscriptionFailed; }));
    stack.held = false;
    ASSERT_TRUE(walkUntil([&] { return window->refreshes > 0; }));
    EXPECT_EQ(device->localList->getInt(kLocalSubscription), kSubscribed);
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-614"));
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "desk-614"));
    EXPECT_EQ(manager.findDialog(L"desk-614"), handle);
    EXPECT_EQ(manager.findEntry(L"desk-614")->failedAttempts, 0);
    // Nothing is left to try: the thread ends.
    EXPECT_TRUE(walkUntil([&] { return manager.isStartable(); }));
}

// While the hold lasts, the device is tried again and again; once its window has closed and its
// entry has gone, the walk stops trying, though the worker is still held.
TEST_F(DeviceManagerTest, ASubscriptionThatKeepsNotGoingOutIsTriedUntilItsWindowCloses) {
    SimulatedDevice& desk = stack.addDevice(L"desk-614", L"614");
    ASSERT_TRUE(open(desk.identity()));
    const std::size_t statusReports = page.count(L"desk-614", kStatusSubscription);

    ASSERT_TRUE(stack.hold());
    manager.resubscribeOpenDevices();
    ASSERT_TRUE(walkUntil(
        [&] { return page.count(L"desk-614", kStatusSubscription) >= statusReports + 2; }));
    // The page's part of the window's close.
    ASSERT_TRUE(manager.hideDeviceDialog(L"desk-614"));
    destroyWindowOf(L"desk-614");
    manager.detachDeviceDialog(L"desk-614");
    manager.releaseDevice(L"desk-614");
    EXPECT_TRUE(walkUntil([&] { return manager.isStartable(); }));
    EXPECT_EQ(manager.deviceCount(), 0u);
    stack.held = false;
}

// An open whose subscription never went out (the worker held past the link's wait) made
// nothing, so it ends nothing: another user's subscription of the device stays.
TEST_F(DeviceManagerTest, AnOpenWhoseSubscriptionNeverWentOutEndsNoOtherUsersSubscription) {
    SimulatedDevice& desk = stack.addDevice(L"desk-614", L"614");
    SimulatedDevice& other = stack.addDevice(L"other-614", L"614");
    ASSERT_TRUE(stack.link->subscribeDevice(desk.identity()));  // a configuration load's
    const std::size_t unsubscriptions = stack.service.count(CONMON_IPC_OPCODE_UNSUBSCRIBE);

    ASSERT_TRUE(stack.hold());
    EXPECT_FALSE(open(desk.identity()));
    stack.held = false;
    // Queued behind any unsubscription the open asked for: once this is answered, the service
    // has had those.
    ASSERT_EQ(stack.link->subscribeDeviceChannel(other.identity(), CONMON_CHANNEL_TYPE_KEEPALIVE),
              ConMonAPI::SubscribeOutcome::Subscribed);
    EXPECT_EQ(stack.service.count(CONMON_IPC_OPCODE_UNSUBSCRIBE), unsubscriptions);
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-614"));
    EXPECT_EQ(manager.deviceCount(), 0u);
}

// The worker held (as the Domain Manager login dialog holds it) for longer than the link's
// wait for a result, from the moment the service read the open's first subscription, the
// service's answers coming 150 ms later, during the hold; or held before the open, so that its
// first subscription goes out only once the hold ends. The hold is no time of the open's
// waits: once it ends, the worker reads what came and the window opens, the device subscribed.
struct HeldOpenCase {
    const char* name;
    std::chrono::milliseconds hold;  // the link waits 2 s of the worker's run time
    bool heldBeforeTheOpen;
};

void PrintTo(const HeldOpenCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldOpenTest : public DeviceManagerTest, public ::testing::WithParamInterface<HeldOpenCase> {
protected:
    static constexpr std::chrono::milliseconds kAnswerDelay{150};
    HeldOpenTest() : DeviceManagerTest(patientLink(), quick()) {}
    static ConMonAPI::Settings patientLink() {
        ConMonAPI::Settings settings = WorkerStack::quickSettings();
        settings.heldWorkerLimit = ConMonAPI::Settings{}.heldWorkerLimit;  // the program's
        return settings;
    }
};

TEST_P(HeldOpenTest, TheWindowOpensSubscribedOnceTheHoldEnds) {
    const HeldOpenCase& c = GetParam();
    SimulatedDevice& desk = stack.addDevice(L"desk-614", L"614");
    const std::size_t subscriptions = stack.service.count(CONMON_IPC_OPCODE_SUBSCRIBE);
    if (c.heldBeforeTheOpen) {
        ASSERT_TRUE(stack.hold());
        ASSERT_EQ(manager.openDevice(desk.identity()), OpenOutcome::Pending);
        std::this_thread::sleep_for(c.hold);
    } else {
        // The keep-alive channel's answers: the response and its status report.
        for (const std::uint16_t opcode :
             {CONMON_IPC_OPCODE_SUBSCRIBE, CONMON_IPC_OPCODE_RX_STATUS})
            stack.service.scriptFault(opcode, {ConMonStandIn::Fault::Kind::Late});
        ASSERT_EQ(manager.openDevice(desk.identity()), OpenOutcome::Pending);
        ASSERT_TRUE(
            stack.service.waitForCount(CONMON_IPC_OPCODE_SUBSCRIBE, subscriptions + 1, 20s));
        ASSERT_TRUE(stack.hold());
        std::this_thread::sleep_for(kAnswerDelay);
        stack.service.releaseHeld();  // they wait unread at the held worker's socket
        std::this_thread::sleep_for(c.hold - kAnswerDelay);
    }
    stack.held = false;

    ASSERT_TRUE(walkUntil([&] { return page.openAnswerCount(L"desk-614") > 0; }));
    EXPECT_TRUE(page.lastOpenSucceeded(L"desk-614"));
    EXPECT_TRUE(manager.findDialog(L"desk-614"));
    const std::shared_ptr<HarbrookDevice> device = manager.findDevice(L"desk-614");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->localList->getInt(kLocalSubscription), kSubscribed);
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-614"));
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "desk-614"));
}

INSTANTIATE_TEST_SUITE_P(
    Holds, HeldOpenTest,
    ::testing::Values(HeldOpenCase{"HeldAtTheFirstSubscriptionFor2250ms", 2250ms, false},
                      HeldOpenCase{"HeldAtTheFirstSubscriptionFor3000ms", 3000ms, false},
                      HeldOpenCase{"HeldAtTheFirstSubscriptionFor5000ms", 5000ms, false},
                      HeldOpenCase{"HeldBeforeTheOpenFor3000ms", 3000ms, true}),
    [](const ::testing::TestParamInfo<HeldOpenCase>& info) {
        return std::string(info.param.name);
    });

// The page goes (the program ends) after the thread posted the answer to an open and before
// the page handled it: nobody makes its window, so the open ends and its entry goes.
TEST_F(DeviceManagerTest, AnOpenWhoseAnswerThePageNeverHandledEndsWhenThePageGoes) {
    SimulatedDevice& desk = stack.addDevice(L"desk-614", L"614");
    ASSERT_EQ(manager.openDevice(desk.identity()), OpenOutcome::Pending);
    // The page serves nothing meanwhile: the thread subscribes, posts and ends its pass.
    ASSERT_TRUE(waitFor([&] { return manager.isStartable(); }, 20s));
    ASSERT_NE(manager.findDevice(L"desk-614"), nullptr);

    destroyPage();
    EXPECT_EQ(manager.deviceCount(), 0u);
    EXPECT_TRUE(unsubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-614"));
}

// The list shows the device under a new name before the page handles the answer to its open:
// the window is made and shown under the new name, and the open is over (a release of every
// use lets the entry go).
TEST_F(DeviceManagerTest, ADeviceRenamedWhileItOpensGetsItsWindowUnderTheNewName) {
    SimulatedDevice& desk = stack.addDevice(L"desk-616", kVenueModel);
    HarbrookDevice* device = manager.acquireDevice(desk.identity());  // not listed yet
    ASSERT_NE(device, nullptr);
    DeviceIdentity renamed = desk.identity();
    renamed.deviceName = L"stage-616";
    page.beforeOpenAnswer = [&] { manager.updateDevicePresence({renamed}); };

    ASSERT_TRUE(open(desk.identity()));
    EXPECT_EQ(manager.findDevice(L"stage-616").get(), device);
    EXPECT_TRUE(manager.findDialog(L"stage-616"));
    EXPECT_TRUE(manager.findEntry(L"stage-616")->dialogShown);
    EXPECT_EQ(device->referenceCount, 2);  // the venue view and the shown window

    ASSERT_TRUE(manager.hideDeviceDialog(L"stage-616"));
    destroyWindowOf(L"stage-616");
    manager.releaseDevice(L"stage-616");
    EXPECT_EQ(manager.deviceCount(), 0u);
}

// The reconfirm the walk asks for after the fourth failure is the page's: a page that went
// before the request was served does not get it.
TEST_F(DeviceManagerTest, AReconfirmAskedForAfterThePageWentIsDropped) {
    std::vector<std::wstring> reconfirmed;
    manager.setReconfirmHandler([&](const std::wstring& name) { reconfirmed.push_back(name); });
    DeviceIdentity ghost;  // listed, unknown to the service
    ghost.deviceName = L"ghost-616";
    ghost.defaultName = L"ghost-616";
    ghost.modelNumber = kVenueModel;
    ASSERT_NE(manager.acquireDevice(ghost, ghost), nullptr);

    manager.startThread();
    // The page serves nothing while the walk fails the device four times.
    ASSERT_TRUE(waitFor([&] { return manager.isStartable(); }, 60s));
    destroyPage();
    EXPECT_TRUE(reconfirmed.empty());
}

TEST_F(DeviceManagerTest, AnEntryWithoutUsersIsReleasedOrItsWindowAskedToCloseFirst) {
    SimulatedDevice& free = stack.addDevice(L"free-616", kVenueModel);
    SimulatedDevice& windowed = stack.addDevice(L"windowed-614", L"614");
    ASSERT_TRUE(open(windowed.identity()));
    ASSERT_TRUE(manager.hideDeviceDialog(L"windowed-614"));  // a window, hidden: no users
    HarbrookDevice* freeDevice = manager.acquireDevice(free.identity(), present(free));
    ASSERT_NE(freeDevice, nullptr);
    freeDevice->referenceCount = 0;  // its venue view let go
    TestWindow* window = windowOf(manager.findDialog(L"windowed-614"));
    ASSERT_NE(window, nullptr);

    manager.startThread();
    ASSERT_TRUE(walkUntil([&] { return window->closeRequested.load() != 0; }));
    EXPECT_EQ(manager.findDevice(L"free-616"), nullptr);
    EXPECT_EQ(window->closeState.load(), CloseStateConnectionLost);  // its link never came up
    EXPECT_EQ(manager.state(), HBDeviceManager::MS_WaitReleased);
    EXPECT_NE(manager.findDevice(L"windowed-614"), nullptr);

    // The page's part once the window has closed.
    window->destroyWindow();
    manager.releaseDevice(L"windowed-614");
    ASSERT_TRUE(walkUntil([&] { return manager.isStartable(); }));
    EXPECT_EQ(manager.deviceCount(), 0u);
    EXPECT_TRUE(unsubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "windowed-614"));
}

// Entries released by the user-interface thread while the walk is at them or past them: the
// walk goes on by name, so the entries after them without users are still released.
TEST_F(DeviceManagerTest, AnEntryReleasedWhileTheWalkIsAtItDoesNotHideTheNextOne) {
    SimulatedDevice& first = stack.addDevice(L"a-616", kVenueModel);
    SimulatedDevice& unused = stack.addDevice(L"b-616", kVenueModel);
    ASSERT_NE(manager.acquireDevice(first.identity(), present(first)), nullptr);
    HarbrookDevice* unusedDevice = manager.acquireDevice(unused.identity(), present(unused));
    ASSERT_NE(unusedDevice, nullptr);
    unusedDevice->referenceCount = 0;  // its venue view let go
    // While the walk asks for the first device's window, its venue view lets go of it too.
    page.setMessageHandler(kOpenDeviceWindowMessage, [this](const WindowMessage& message) {
        releaseAll(message.text);
        return std::intptr_t{0};
    });

    manager.startThread();
    ASSERT_TRUE(walkUntil([&] { return manager.isStartable(); }));
    EXPECT_EQ(manager.deviceCount(), 0u);
}

TEST_F(DeviceManagerTest, AnEarlierEntryReleasedWhileTheWalkWaitsForAWindowDoesNotHideALaterOne) {
    SimulatedDevice& shown = stack.addDevice(L"a-614", L"614");
    SimulatedDevice& windowed = stack.addDevice(L"b-614", L"614");
    SimulatedDevice& unused = stack.addDevice(L"c-616", kVenueModel);
    ASSERT_TRUE(open(shown.identity()));  // in use
    ASSERT_TRUE(open(windowed.identity()));
    ASSERT_TRUE(manager.hideDeviceDialog(L"b-614"));  // a window, hidden: no users
    HarbrookDevice* unusedDevice = manager.acquireDevice(unused.identity(), present(unused));
    ASSERT_NE(unusedDevice, nullptr);
    unusedDevice->referenceCount = 0;
    TestWindow* window = windowOf(manager.findDialog(L"b-614"));
    ASSERT_NE(window, nullptr);

    manager.startThread();
    ASSERT_TRUE(walkUntil([&] { return window->closeRequested.load(); }));
    // The shown window closes meanwhile and its device goes, then the one asked to close.
    destroyWindowOf(L"a-614");
    releaseAll(L"a-614");
    window->destroyWindow();
    manager.releaseDevice(L"b-614");
    ASSERT_TRUE(walkUntil([&] { return manager.isStartable(); }));
    EXPECT_EQ(manager.deviceCount(), 0u);
}

TEST_F(DeviceManagerTest, ADemoDeviceInUseGetsInstancesWithTheLowestFreeSuffix) {
    DeviceIdentity demo = demoDevice();
    HarbrookDevice* first = manager.acquireDevice(demo);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(manager.findDialog(L"HB-M616-DEMO"));  // a demo device is "subscribed" at once
    HarbrookDevice* second = manager.acquireDevice(demo);
    HarbrookDevice* third = manager.acquireDevice(demo);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(manager.findDevice(L"HB-M616-DEMO1").get(), second);
    EXPECT_EQ(manager.findDevice(L"HB-M616-DEMO2").get(), third);
    EXPECT_EQ(manager.findEntry(L"HB-M616-DEMO1")->identity.defaultName, L"HB-M616-DEMO1");

    destroyWindowOf(L"HB-M616-DEMO1");
    manager.releaseDevice(L"HB-M616-DEMO1");
    EXPECT_EQ(manager.findDevice(L"HB-M616-DEMO3"), nullptr);
    HarbrookDevice* again = manager.acquireDevice(demo);
    EXPECT_EQ(manager.findDevice(L"HB-M616-DEMO1").get(), again);

    // A model without venue views is not served.
    demo.modelNumber = L"614";
    EXPECT_EQ(manager.acquireDevice(demo), nullptr);
}

// Another user makes the demo device's entry while this one's window is being made (the window
// factory stands for the other thread here): the device handed out is the entry's, which the
// entry keeps, and the entry's window shows it.
TEST_F(DeviceManagerTest, ADeviceWhoseEntryAnotherUserMadeMeanwhileIsTheEntrysDevice) {
    const DeviceIdentity demo = demoDevice();
    bool otherUserCame = false;
    manager.setWindowFactory([&](const DeviceIdentity&, HarbrookDevice* device, int id) {
        if (!std::exchange(otherUserCame, true)) {
            EXPECT_NE(manager.acquireDevice(demo), nullptr);
        }
        return makeWindow(device, id);
    });

    const HarbrookDevice* device = manager.acquireDevice(demo);
    ASSERT_TRUE(otherUserCame);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(manager.findDevice(L"HB-M616-DEMO").get(), device);
    const TestWindow* window = windowOf(manager.findDialog(L"HB-M616-DEMO"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->device, device);
}

TEST_F(DeviceManagerTest, ARenamedDeviceKeepsItsEntryAndWindowUnderTheNewName) {
    SimulatedDevice& desk = stack.addDevice(L"desk-614", L"614");
    ASSERT_TRUE(open(desk.identity()));
    const WindowHandle window = manager.findDialog(L"desk-614");
    HarbrookDevice* device = manager.findDevice(L"desk-614").get();

    EXPECT_TRUE(manager.updateDevicePresence({}));  // gone from the network
    EXPECT_EQ(device->localList->getInt(kLocalPresence), 0);
    EXPECT_FALSE(manager.updateDevicePresence({}));

    DeviceIdentity renamed = desk.identity();
    renamed.defaultName = L"desk-614";
    renamed.deviceName = L"stage-614";
    page.statusMessages.clear();
    EXPECT_TRUE(manager.updateDevicePresence({renamed}));
    EXPECT_EQ(manager.findDevice(L"desk-614"), nullptr);
    EXPECT_EQ(manager.findDevice(L"stage-614").get(), device);
    EXPECT_EQ(manager.findDialog(L"stage-614"), window);
    EXPECT_EQ(manager.findEntry(L"stage-614")->identity.deviceName, L"stage-614");
    EXPECT_EQ(identityOf(*device).deviceName, L"stage-614");  // requests go to the new name
    EXPECT_EQ(device->localList->getInt(kLocalPresence), 1);
    EXPECT_TRUE(page.received(L"stage-614", kStatusPresence));
    EXPECT_FALSE(manager.updateDevicePresence({renamed}));
}

// A device whose row went and came back while its window was shown: the window still counts
// as shown, so closing it gives its use back and the device can be released.
TEST_F(DeviceManagerTest, AShownWindowOfADeviceListedAgainStillCountsItsUse) {
    SimulatedDevice& desk = stack.addDevice(L"desk-614", L"614");
    ASSERT_TRUE(open(desk.identity()));  // shown
    HarbrookDevice* device = manager.findDevice(L"desk-614").get();
    EXPECT_TRUE(manager.updateDevicePresence({}));
    EXPECT_TRUE(manager.updateDevicePresence({desk.identity()}));
    EXPECT_EQ(device->localList->getInt(kLocalPresence), 1);
    EXPECT_TRUE(manager.findEntry(L"desk-614")->dialogShown);
    EXPECT_TRUE(manager.hideDeviceDialog(L"desk-614"));
    EXPECT_EQ(device->referenceCount, 0);
}

TEST_F(DeviceManagerTest, ConcurrentUsersAndTheThreadKeepTheCountsRight) {
    constexpr int kDevices = 6;
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    std::vector<DeviceIdentity> identities;
    for (int i = 0; i < kDevices; ++i)
        identities.push_back(stack.addDevice(L"vv-" + std::to_wstring(i), kVenueModel).identity());
    // One lasting user each, so the thread subscribes them all while others come and go.
    for (const DeviceIdentity& identity : identities)
        ASSERT_NE(manager.acquireDevice(identity, identity), nullptr);
    manager.startThread();

    std::vector<std::thread> users;
    std::atomic<int> failures{0};
    std::atomic<int> finished{0};
    for (int t = 0; t < kThreads; ++t) {
        users.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const DeviceIdentity& identity = identities[(t + round) % kDevices];
                if (manager.acquireDevice(identity, identity) == nullptr) ++failures;
                manager.findEntry(identity.deviceName);
                manager.releaseDevice(identity.deviceName);
                if (round % 10 == 0) manager.startThread();
            }
            ++finished;
        });
    }
    // The users' messages to the page are served here, so they finish before the join.
    const bool walked = walkUntil([&] {
        if (finished != kThreads) return false;
        for (const DeviceIdentity& identity : identities) {
            const HarbrookDevice* device = manager.findDevice(identity.deviceName).get();
            if (device == nullptr || device->localList->getInt(kLocalSubscription) != kSubscribed)
                return false;
        }
        return true;
    });
    for (std::thread& user : users)
        user.join();
    ASSERT_TRUE(walked);
    EXPECT_EQ(failures, 0);
    ASSERT_TRUE(walkUntil([&] { return manager.isStartable(); }));
    EXPECT_EQ(manager.deviceCount(), static_cast<std::size_t>(kDevices));
    for (const DeviceIdentity& identity : identities) {
        EXPECT_EQ(manager.findDevice(identity.deviceName)->referenceCount, 1);
        EXPECT_TRUE(
            stack.service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, toAnsi(identity.deviceName)));
    }
}

// A link that waits long for the service's results (the tests hold some back), and a device
// maker that stops the walk's thread, when it makes the device named in `gate`, until the test
// opens the gate.
struct MakerGate {
    std::wstring name;
    std::atomic<bool> reached{false};
    std::atomic<bool> open{false};
};

class PatientLinkTest : public DeviceManagerTest {
protected:
    PatientLinkTest() : PatientLinkTest(std::make_shared<MakerGate>()) {}
    explicit PatientLinkTest(const std::shared_ptr<MakerGate>& gate)
        : DeviceManagerTest(patientLink(), gatedMaker(gate)), gate_(gate) {}

    void TearDown() override {
        gate_->open = true;
        stack.service.releaseHeld();
        // After a reconnect this thread drives the link's library calls: the worker keeps off.
        if (reconnected_) {
            EXPECT_TRUE(stack.hold());
        }
        DeviceManagerTest::TearDown();
    }

    static ConMonAPI::Settings patientLink() {
        ConMonAPI::Settings settings = WorkerStack::quickSettings();
        settings.subscribeTimeout = 30s;
        return settings;
    }
    static HBDeviceManager::Settings gatedMaker(std::shared_ptr<MakerGate> gate) {
        HBDeviceManager::Settings settings = quick();
        settings.makeDevice = [gate](const DeviceIdentity& identity) {
            if (identity.deviceName == gate->name) {
                gate->reached = true;
                waitFor([&] { return gate->open.load(); }, 30s);
            }
            std::unique_ptr<HarbrookDevice> device = createDeviceModel(identity);
            g_currentDevice = nullptr;  // as the manager's own maker leaves it
            return device;
        };
        return settings;
    }

    // The service restarts (forgetting its client and every subscription) and the link
    // connects to it again, while the worker is held. The link's library calls are this
    // thread's from now on.
    bool reconnect() {
        if (!stack.hold()) return false;
        reconnected_ = true;
        stack.service.shutDown();
        const bool back = stack.service.restart() && stack.link->Start(stack.root) == AUD_SUCCESS;
        stack.held = false;
        return back;
    }

    std::shared_ptr<MakerGate> gate_;
    bool reconnected_ = false;
};

// The service restarts after the walk made the device's keep-alive subscription and before it
// makes the status one (the walk's thread is held meanwhile by an open it serves between
// them): the new connection holds neither, so the device is subscribed to both on it before
// it counts as subscribed.
TEST_F(PatientLinkTest, AReconnectBetweenTheWalksTwoChannelsLeavesBothOnTheNewConnection) {
    SimulatedDevice& desk = stack.addDevice(L"desk-616", kVenueModel);
    SimulatedDevice& other = stack.addDevice(L"other-614", L"614");
    HarbrookDevice* device = manager.acquireDevice(desk.identity(), present(desk));
    ASSERT_NE(device, nullptr);
    gate_->name = L"other-614";
    // The keep-alive channel's result is held back until the open below is asked for.
    stack.service.scriptFault(CONMON_IPC_OPCODE_RX_STATUS, {ConMonStandIn::Fault::Kind::Late});
    manager.startThread();
    ASSERT_TRUE(walkUntil(
        [&] { return stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-616"); }));
    ASSERT_EQ(manager.openDevice(other.identity()), OpenOutcome::Pending);
    stack.service.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return gate_->reached.load(); }, 30s));
    ASSERT_FALSE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "desk-616"));

    ASSERT_TRUE(reconnect());
    gate_->open = true;
    ASSERT_TRUE(walkUntil([&] {
        return manager.isStartable() &&
               device->localList->getInt(kLocalSubscription) == kSubscribed;
    })) << device->localList->getInt(kLocalSubscription);
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-616"));
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "desk-616"));
}

// The service comes back again while the walk subscribes an open window's device after its
// first return: the second request is not lost with the first one's success; the next pass
// subscribes the device again and its window reads it afresh once more.
TEST_F(PatientLinkTest, AResubscriptionAskedDuringAPassIsMadeInTheNext) {
    SimulatedDevice& desk = stack.addDevice(L"desk-614", L"614");
    ASSERT_TRUE(open(desk.identity()));
    const TestWindow* window = windowOf(manager.findDialog(L"desk-614"));
    ASSERT_NE(window, nullptr);
    // The service's new client holds no subscriptions.
    stack.link->unsubscribeDevice(desk.identity());
    ASSERT_TRUE(unsubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-614"));
    ASSERT_TRUE(unsubscribed(CONMON_CHANNEL_TYPE_STATUS, "desk-614"));

    stack.service.scriptFault(CONMON_IPC_OPCODE_RX_STATUS, {ConMonStandIn::Fault::Kind::Late});
    manager.resubscribeOpenDevices();
    ASSERT_TRUE(walkUntil(
        [&] { return stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-614"); }));
    manager.resubscribeOpenDevices();  // asked while the walk waits for the keep-alive channel
    stack.service.releaseHeld();
    EXPECT_TRUE(walkUntil([&] { return window->refreshes == 2 && manager.isStartable(); }))
        << window->refreshes;
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_KEEPALIVE, "desk-614"));
    EXPECT_TRUE(stack.service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "desk-614"));
}

// ---- HTTP-API devices: discovery on its thread, the DnssdAPI service and the manager ------

constexpr wchar_t kStageName[] = L"HB 8613A Stage";

// What the service reported, by device.
struct HttpReports {
    void add(const std::wstring& name, std::vector<std::uint8_t> bytes) {
        std::lock_guard lock(mutex);
        messages.emplace_back(name, std::move(bytes));
    }
    std::size_t count(const std::wstring& name) {
        std::lock_guard lock(mutex);
        return std::count_if(messages.begin(), messages.end(),
                             [&](const auto& m) { return m.first == name; });
    }
    // Whether a change of the gain of `channel` to `value` was reported for the device.
    bool gainReported(const std::wstring& name, int channel, int value) {
        std::lock_guard lock(mutex);
        return std::any_of(messages.begin(), messages.end(), [&](const auto& m) {
            return m.first == name && m.second.size() > 5 && m.second[2] == channel &&
                   m.second[5] == value;
        });
    }
    std::mutex mutex;
    std::vector<std::pair<std::wstring, std::vector<std::uint8_t>>> messages;
};

class HttpApiDeviceManagerTest : public DeviceManagerTest {
protected:
    void SetUp() override {
        DeviceManagerTest::SetUp();
        // The program's time-outs; only the service's passes come quicker.
        DanteDnssd::Settings discovery;
        discovery.onDeviceAdded = [this, live = live_] {
            // The device list page refreshes its list and the devices' presence.
            postToUi([this, live] {
                if (!*live) return;
                listed = http->discovery.listedDevices();
                manager.updateDevicePresence(listed);
            });
        };
        DnssdAPI::Settings service;
        service.passInterval = 20ms;
        http = std::make_unique<HttpApiStack>(std::move(discovery), service);
        ASSERT_TRUE(http->started());
        manager.setHttpApiService(&http->service);
        http->service.g_httpMessageCallback.set(
            [this](const std::wstring& name, int, const HBMsgPacket& packet) {
                reports.add(name, {packet.bytes().begin(), packet.bytes().end()});
            });
        http->service.g_httpDeviceLostCallback.set([this](const std::wstring&) { ++lost; });
    }

    void TearDown() override {
        DeviceManagerTest::TearDown();
        *live_ = false;
        http.reset();
    }

    static void fillGains(HttpApiDevice& device, int first) {
        device.setValue(kVersionKey, R"("2.3")");
        for (int channel = 0; channel < 8; ++channel)
            device.setValue(gainKey(channel), std::to_string(first + channel));
    }
    static std::string gainKey(int channel) {
        return "_oem_custom_tree.mic_inputs.gain[" + std::to_string(channel) + "]";
    }

    bool isListed(const std::wstring& name) const {
        return std::any_of(listed.begin(), listed.end(), [&](const DeviceIdentity& identity) {
            return identity.deviceName == name;
        });
    }

    // Opens the listed device's window as a double click does; the window links (as a device
    // window does once it has read its device), so the service polls it, and the first poll
    // is awaited.
    HarbrookDevice* openWindow(const std::wstring& name) {
        const auto identity = std::find_if(listed.begin(), listed.end(),
                                           [&](const auto& i) { return i.deviceName == name; });
        if (identity == listed.end() || !open(*identity)) return nullptr;
        HarbrookDevice* device = manager.findDevice(name).get();
        device->localList->setInt(kLocalWindowLink, 1);
        http->service.startThread();
        if (!walkUntil([&] { return reports.count(name) >= 8; })) return nullptr;
        return device;
    }

    std::shared_ptr<std::atomic<bool>> live_ = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<HttpApiStack> http;
    std::vector<DeviceIdentity> listed;
    HttpReports reports;
    std::atomic<int> lost{0};
};

TEST_F(HttpApiDeviceManagerTest,
       ADeviceComingBackAtANewAddressIsListedOnceAndItsWindowReadsItAgain) {
    HttpApiDevice before("127.0.0.1");
    fillGains(before, 10);
    before.advertise(*http->responder, HttpApiStack::advert("HB 8613A Stage", "hb8613a-1"));
    ASSERT_TRUE(walkUntil([&] { return isListed(kStageName); }));
    HarbrookDevice* device = openWindow(kStageName);
    ASSERT_NE(device, nullptr);
    TestWindow* window = windowOf(manager.findDialog(kStageName));
    ASSERT_NE(window, nullptr);

    before.withdraw();
    ASSERT_TRUE(walkUntil(
        [&] { return !isListed(kStageName) && device->localList->getInt(kLocalPresence) == 0; }));
    ASSERT_TRUE(walkUntil([&] { return lost == 1; }));

    // Back, with another address and port (a restart on a new lease).
    HttpApiDevice after("127.0.0.4");
    fillGains(after, 20);
    const std::size_t presenceReports = page.count(kStageName, kStatusPresence);
    after.advertise(*http->responder,
                    HttpApiStack::advert("HB 8613A Stage", "hb8613a-1", "127.0.0.4"));
    ASSERT_TRUE(walkUntil([&] { return isListed(kStageName); }));
    EXPECT_EQ(listed.size(), 1u);
    EXPECT_EQ(http->discovery.devices().size(), 1u);  // its record, renewed
    const DanteDnssdDevice record = *http->discovery.findDevice("hb8613a-1");
    EXPECT_EQ(record.ip, "127.0.0.4");
    EXPECT_EQ(record.port, after.port());
    EXPECT_TRUE(record.online);

    // Found once: present again, and the open window reads the device afresh.
    ASSERT_TRUE(walkUntil([&] { return window->refreshes == 1; }));
    EXPECT_EQ(device->localList->getInt(kLocalPresence), 1);
    EXPECT_EQ(page.count(kStageName, kStatusPresence), presenceReports + 1);
    // The service reads it where it is now.
    ASSERT_TRUE(walkUntil([&] { return reports.gainReported(kStageName, 0, 20); }));
    EXPECT_EQ(lost, 1);
}

TEST_F(HttpApiDeviceManagerTest, ReleasingADeviceDoesNotWaitForItsPollAndTheLateResultGoesNowhere) {
    HttpApiDevice slow;
    HttpApiDevice other;
    fillGains(slow, 10);
    fillGains(other, 10);
    slow.advertise(*http->responder, HttpApiStack::advert("HB 8613A Stage", "hb8613a-1"));
    other.advertise(*http->responder, HttpApiStack::advert("HB 8613A Desk", "hb8613a-2"));
    ASSERT_TRUE(walkUntil([&] { return isListed(kStageName) && isListed(L"HB 8613A Desk"); }));
    ASSERT_NE(openWindow(kStageName), nullptr);
    ASSERT_NE(openWindow(L"HB 8613A Desk"), nullptr);

    // The device now answers each read after 5 s, with values a poll would report.
    slow.setFault(HttpApiDevice::Fault::Slow, 5000);
    for (int channel = 0; channel < 8; ++channel)
        slow.setValue(gainKey(channel), "50");
    const std::size_t requests = slow.requestCount();
    ASSERT_TRUE(walkUntil([&] { return slow.requestCount() > requests; }));  // a read is under way

    // The window closes and the page releases the device, while the read waits.
    destroyWindowOf(kStageName);
    // (On a thread of its own, so that a release that waited would fail the bounded wait.)
    std::atomic<bool> released{false};
    std::thread closing([&] {
        manager.releaseDevice(kStageName);
        released = true;
    });
    const bool returned = walkUntil([&] { return released.load(); });
    closing.join();
    ASSERT_TRUE(returned);
    EXPECT_FALSE(http->service.isRegistered(kStageName));
    EXPECT_EQ(manager.findDevice(kStageName), nullptr);
    const std::size_t reported = reports.count(kStageName);

    // Once the service has gone on to the other device, the slow read has ended; its result
    // was not reported.
    other.setValue(gainKey(0), "77");
    ASSERT_TRUE(walkUntil([&] { return reports.gainReported(L"HB 8613A Desk", 0, 77); }));
    EXPECT_EQ(reports.count(kStageName), reported);
}

}  // namespace
