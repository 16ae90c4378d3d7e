// The device window's commands: offline on a device of a model with every address option
// (status bar, tools 191 and 32823, web pages, factory defaults, identify, menu items), and
// against simulated devices (the version box, the capability box ended by a close request,
// loading configurations that do not fit).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <functional>

#include "comm/dante_api.h"
#include "files/device_config_file.h"
#include "models/device_option.h"
#include "res/dialogs/device_window_bars.h"
#include "tests/files/files_test_support.h"
#include "tests/ui/devicebase/device_window_stack.h"
#include "tests/ui/framework/browser_probe.h"
#include "tests/ui/framework/file_dialog_probe.h"
#include "tests/ui/framework/scoped_environment.h"
#include "tests/ui/framework/screenshot.h"
#include "tests/ui/helperdialogs/dialog_test_support.h"
#include "ui/controls/device_boxes.h"
#include "ui/framework/shell.h"
#include "ui/helperdialogs/device_factory_dlg.h"
#include "ui/helperdialogs/loading_config_dlg.h"

namespace devicewindowtest {
namespace {

// Indexes into the device's information list as setAddresses writes it: entries 9 and 10 hold
// texts, entry 11 holds a number.
constexpr int kInfoPrimary = 9;
constexpr int kInfoManagement = 10;
constexpr int kInfoPort = 11;

// A device of a model with the status bar, both address options, the capabilities menu and
// audio files; its protocol is verified and it is sent nothing (requests stay queued).
class AddressDevice : public HarbrookDevice {
public:
    // The name addr-dev given here comes back in the tests below: in the question asked before the
    // factory defaults, and in the identity the identify request carries.
    AddressDevice()
        : HarbrookDevice({L"Harbrook", L"addr-dev", L"addr-dev", L"9999", L"", false, true}) {
        protocolSupported = true;
    }
    // These options decide what the window offers, so the menu test's expected list has to be kept
    // in step with them. An option only makes a command present; whether it is enabled can also
    // hang on the capabilities, as with the audio files.
    std::uint32_t getOptions() const override {
        return OptionStatusBar | OptionPrimaryAddress | OptionManagementAddress |
               OptionCapabilitiesMenu | OptionAudioFiles | OptionProgressDialog;
    }
    // Changes only the device's list. The window takes the new values up when the test calls
    // onSettingsRead and then lets the pending events run, so a pane read before that still shows
    // the old address.
    void setAddresses(const wchar_t* primary, int port, const wchar_t* management) {
        deviceInfoList->setText(kInfoPrimary, primary);
        deviceInfoList->setInt(kInfoPort, port);
        deviceInfoList->setText(kInfoManagement, management);
    }
};

// Records the addresses the window opens.
class RecordedUrls {
public:
    // The hook holds a pointer to this object, so it may stay installed only as long as the object
    // lives. It returns true so that the window takes the address as opened and starts no browser.
    RecordedUrls() {
        previous_ = setOpenUrlHook([this](const std::wstring& url) {
            urls.push_back(url);
            return true;
        });
    }
    // Puts back the hook found at construction. Recorders that overlap must therefore end in the
    // reverse order of their start, which block scope gives.
    ~RecordedUrls() { setOpenUrlHook(previous_); }
    std::vector<std::wstring> urls;

private:
    OpenUrlHook previous_;
};

// Offline fixture: the test plays the device itself, reading the queued requests with takeRequests
// and handing replies to onVendorMessage. The window uses the API and the device by plain pointer,
// so it has to be gone before those two members are, and TearDown sees to that.
class DeviceCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        g_danteApi = &api;
        registerExampleDialogs();
        window = new DeviceBaseDlg(kExampleDeviceWindow, nullptr);
        // The window gets its device between construction and create(), so that the device is
        // already there when the window is built.
        window->device = &device;
        window->create();
        window->show();
        // Drops whatever opening the window queued, so that each test counts only the requests its
        // own command makes.
        api.requestQueue.clear();
    }
    // The window pointer is null here when a test has already closed the window, as the factory
    // window test does. The pending events run before the global API pointer is cleared, so any
    // late work of the closing window still finds the API.
    void TearDown() override {
        if (window != nullptr) window->destroyWindow();
        processPendingEvents();
        g_danteApi = nullptr;
    }
    // Clearing the queue also returns what was in it. A second call therefore gives only the
    // requests made since the first, which lets the factory defaults test check the cancelled and
    // the confirmed attempt apart.
    std::vector<DeviceRequest> takeRequests() { return api.requestQueue.clear(); }

    DanteAPI api;
    AddressDevice device;
    QPointer<DeviceBaseDlg> window;
};

TEST_F(DeviceCommandsTest, StatusBarToolsAndSt2110FollowTheDeviceAddresses) {
    struct Case {
        const wchar_t* primary;
        int port;
        const wchar_t* pane;
        const wchar_t* url;  // empty: the tool stays disabled and opens nothing
    };
    const Case cases[] = {
        {L"10.0.0.5", 8080, L"PRI+CTRL IP Addr: 10.0.0.5:8080", L"http://10.0.0.5:8080/"},
        {L"10.0.0.5", 80, L"PRI+CTRL IP Addr: 10.0.0.5", L"http://10.0.0.5/"},
        {L"10.0.0.5", 0, L"PRI+CTRL IP Addr: 10.0.0.5", L"http://10.0.0.5/"},
        {L"0.0.0.0", 8080, L"", L""},
        {L"", 0, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.primary << ":" << c.port);
        // A new recorder for each case, so an address opened by an earlier case cannot satisfy or
        // spoil this one.
        RecordedUrls urls;
        device.setAddresses(c.primary, c.port, L"");
        window->onSettingsRead();
        processPendingEvents();  // WM_USER+13 refreshes the status bar
        EXPECT_EQ(window->bars().paneText(kPanePrimaryAddress), c.pane);
        // The first character of an empty literal is its terminating zero, so this comparison
        // expects the tool to be enabled only for the cases that have a link.
        EXPECT_EQ(window->bars().isCommandEnabled(kToolSt2110), *c.url != 0);
        // Called directly and not through the tool, so the cases without a link also check that
        // the method itself opens nothing, however it is reached.
        window->openSt2110Interface();
        if (*c.url != 0) {
            EXPECT_EQ(urls.urls, std::vector<std::wstring>{c.url});
        } else {
            EXPECT_TRUE(urls.urls.empty());
        }
    }
}

TEST_F(DeviceCommandsTest, ManagementPageOpensAtOnceOrAfterTheDeviceInformationReply) {
    RecordedUrls urls;
    device.setAddresses(L"", 0, L"10.0.0.9");
    window->onSettingsRead();
    processPendingEvents();
    EXPECT_EQ(window->bars().paneText(kPaneManagementAddress), L"   MGMT IP Addr: 10.0.0.9");
    EXPECT_TRUE(window->bars().isCommandEnabled(kToolWebManagement));
    // Without the capability the address comes from the information list and the page opens within
    // this call, with no request to the device.
    window->manageInWebBrowser();
    EXPECT_EQ(urls.urls, std::vector<std::wstring>{L"http://10.0.0.9/"});

    // With the management-address capability the device is asked first (item 6).
    urls.urls.clear();
    device.capabilities = 0x100;
    // The address as one number, highest byte first: 0x0A, 0x00, 0x00, 0x09 is 10.0.0.9.
    device.managementAddress = 0x0A000009;
    window->manageInWebBrowser();
    const std::vector<DeviceRequest> requests = takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, GetDeviceInfoId);
    EXPECT_EQ(requests[0].data, (std::vector<std::uint8_t>{1, 6}));
    EXPECT_TRUE(urls.urls.empty());
    // The reply is finished without any address in it; it only tells the window to go on. The link
    // opened afterwards is built from managementAddress, and unlike the one built from the list it
    // has no slash at the end.
    HBMsgPacket reply;
    reply.beginReply(GetDeviceInfoId, 0);
    reply.finish();
    window->onVendorMessage(&device, reply);
    EXPECT_EQ(urls.urls, std::vector<std::wstring>{L"http://10.0.0.9"});
}

TEST_F(DeviceCommandsTest, VersionBoxAndWebPageAwaitedTogetherEachTakeOneReply) {
    RecordedUrls urls;
    device.capabilities = 0x100;
    device.managementAddress = 0x0A000009;
    bool boxShown = false;
    // The watcher passes over other modal windows by returning false. It has to end the box
    // itself, since nobody is there to press OK and the box's modal loop would otherwise not
    // return.
    ModalWatcher watcher([&](QWidget& modal) {
        auto* box = dynamic_cast<DeviceVersionDlg*>(&modal);
        if (box == nullptr) return false;
        box->endDialog(IDOK);
        boxShown = true;
        return true;
    });
    // The web page is asked for first and the version box second, yet the box takes the first
    // reply. So the order of the requests does not decide who is served, and one reply must not
    // serve both.
    window->manageInWebBrowser();
    window->showVersionInfo();
    HBMsgPacket reply;
    reply.beginReply(GetDeviceInfoId, 0);
    reply.finish();
    // The first device-information reply is the version box's; the web page waits for the next.
    window->onVendorMessage(&device, reply);
    EXPECT_TRUE(urls.urls.empty());
    ASSERT_TRUE(processEventsUntil([&] { return boxShown; }));
    // The same reply object is handed in again. With the box already served, only the web page is
    // still waiting, so this time the link opens.
    window->onVendorMessage(&device, reply);
    EXPECT_EQ(urls.urls, std::vector<std::wstring>{L"http://10.0.0.9"});
}

// Online Product Info opens the model's page; where no browser starts, a box gives the address.
TEST_F(DeviceCommandsTest, ProductInfoWithoutABrowserShowsTheAddress) {
    expectAddressBoxOnlyWithoutBrowser(
        [&] { EXPECT_TRUE(window->bars().trigger(kCmdProductInfo)); }, L"Online Product Info");
}

TEST_F(DeviceCommandsTest, FactoryDefaultsAskFirstAndSendOneZeroByteOnOk) {
    int answer = IDCANCEL;
    std::vector<MessageBoxRequest> boxes;
    // The hook reads answer by reference, so changing that variable between the two calls turns
    // Cancel into OK without installing another hook.
    const MessageBoxHook previous = setMessageBoxHook([&](const MessageBoxRequest& request) {
        boxes.push_back(request);
        return answer;
    });
    window->loadFactoryDefaults();
    EXPECT_TRUE(takeRequests().empty());
    answer = IDOK;
    window->loadFactoryDefaults();
    // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // leave behind a hook that refers to local variables that no longer exist.
    setMessageBoxHook(previous);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Reset addr-dev to factory defaults.\n\nAre you sure?");
    EXPECT_EQ(boxes[0].title, L"Load Factory Defaults");
    const std::vector<DeviceRequest> requests = takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, LoadFactoryUserDefaultsId);
    EXPECT_EQ(requests[0].data, std::vector<std::uint8_t>{0});
    EXPECT_FALSE(requests[0].callback);
}

TEST_F(DeviceCommandsTest, IdentifyGoesOutWithoutADeviceObjectOrCallback) {
    device.protocolSupported = false;  // identify does not need the protocol
    ASSERT_TRUE(window->bars().trigger(kToolIdentify));
    const std::vector<DeviceRequest> requests = takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, IdentifyDeviceId);
    // With no device object in the request, the identity is all that says which device is meant,
    // so the name in it is checked as well.
    EXPECT_EQ(requests[0].device, nullptr);
    EXPECT_EQ(requests[0].identity.deviceName, L"addr-dev");
    EXPECT_FALSE(requests[0].callback);
}

TEST_F(DeviceCommandsTest, MenuOffersTheModelsCommandsAndAudioFilesFollowTheCapability) {
    QMenu* deviceMenu = window->bars().subMenu(1);
    ASSERT_NE(deviceMenu, nullptr);
    std::vector<QString> texts;
    // Separators are skipped, so the comparison covers the texts and order of the commands but not
    // how they are grouped.
    for (QAction* action : deviceMenu->actions()) {
        if (!action->isSeparator()) texts.push_back(action->text());
    }
    const std::vector<QString> expected = {"&Identify",
                                           "&Refresh",
                                           "&Version and Information",
                                           "Capabilities",
                                           "&Save Configuration",
                                           "&Load Configuration",
                                           "Load Audio Files",
                                           "Factory Defaults",
                                           "Online &Product Info"};
    EXPECT_EQ(texts, expected);
    // The entry is in the menu because of the model's option but stays grey until the device
    // reports the capability. Setting the capability is not enough by itself: onSettingsRead makes
    // the window look at it again.
    EXPECT_FALSE(window->bars().isCommandEnabled(kCmdLoadAudioFiles));
    device.capabilities = 0x800;
    window->onSettingsRead();
    EXPECT_TRUE(window->bars().isCommandEnabled(kCmdLoadAudioFiles));

    // Both addresses are filled in so that the picture shows the status bar with its two panes in
    // use.
    device.setAddresses(L"10.0.0.5", 8080, L"10.0.0.9");
    window->onSettingsRead();
    processPendingEvents();
    saveScreenshot(*window, "device_window_status_bar");
}

TEST_F(DeviceCommandsTest, RefreshShowsTheLoadingWindowUntilTheEventsReply) {
    window->refreshDevice();
    const std::vector<DeviceRequest> requests = takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, GetAllDeviceSettingsId);
    ASSERT_TRUE(processEventsUntil([&] { return window->loadingWindow() != nullptr; }));
    EXPECT_TRUE(window->loadingWindow()->isVisible());
    EXPECT_EQ(window->loadingWindow()->windowTitle(), QStringLiteral("Device Refresh"));
    saveScreenshot(*window->loadingWindow(), "loading_window");
    // No settings reply is ever handed in here; the events reply alone ends the loading window.
    // Without it the window would still be waiting, since no device answers in this fixture.
    HBMsgPacket eventsOn;
    eventsOn.beginReply(EnableEventsId, 0);
    eventsOn.finish();
    window->onVendorMessage(&device, eventsOn);
    ASSERT_TRUE(processEventsUntil([&] { return window->loadingWindow() == nullptr; }));
    EXPECT_EQ(window->exchangeState().has(ExchangeItem::LoadingWindowShown), 0);
}

TEST_F(DeviceCommandsTest, FactoryWindowIsReplacedWhenOpenedAgainAndClosedBeforeTheWindow) {
    window->openFactoryMode();
    QPointer<DeviceFactoryDlg> first = window->factoryWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    window->openFactoryMode();
    // The replaced window is deleted only once events run, so the guarded pointer would not yet be
    // dependable right after the second call.
    processPendingEvents();
    EXPECT_EQ(first, nullptr);
    QPointer<DeviceFactoryDlg> second = window->factoryWindow();
    ASSERT_NE(second, nullptr);

    window->requestClose(CloseStateRequested);
    ASSERT_TRUE(processEventsUntil([&] { return second == nullptr; }));
    // Waiting stops as soon as the factory window is gone, which leaves a moment to see that the
    // device window outlives it. Closing both in one step would fail here.
    EXPECT_NE(window, nullptr);  // the window itself closes one 200-ms step later
    ASSERT_TRUE(processEventsUntil([&] { return window == nullptr; }));
}

TEST_F(DeviceCommandsTest, NarrowWindowHidesTheStatusText) {
    window->setWindowSize(window->toolbarMinimumWidth() + 200, -1);
    // isVisibleTo asks whether the text would show with its window shown, so the result depends on
    // the text's own hidden state and not on whether the window is on screen.
    EXPECT_TRUE(window->statusText()->isVisibleTo(window));
    window->setWindowSize(0, -1);  // never below the minimum width
    EXPECT_EQ(window->width(), window->toolbarMinimumWidth());
    EXPECT_FALSE(window->statusText()->isVisibleTo(window));
}

// --- Against simulated devices ---------------------------------------------------------------

class DeviceCommandsStackTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs against a
    // stack that did not start.
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    // Opens a window on a new simulated device and waits for the link. It uses EXPECT because the
    // ASSERT macros need a function returning void, so after a failed wait the caller still gets a
    // window, only not a connected one. The reference must not be used once the window has closed.
    DeviceBaseDlg& openConnected(const std::wstring& name, const std::wstring& model) {
        SimulatedDevice& simulated = env.stack.addDevice(name, model);
        DeviceBaseDlg& window =
            env.open<DeviceBaseDlg>(env.deviceFor(simulated), kExampleDeviceWindow);
        EXPECT_TRUE(
            processEventsUntil([&] { return linkStateOf(*window.device) == LinkConnected; }));
        return window;
    }

    DeviceWindowStack env;
};

TEST_F(DeviceCommandsStackTest, VersionBoxShowsTheDevicesNamesAndVersions) {
    DeviceBaseDlg& window = openConnected(L"sim-611", L"611");
    DeviceVersionDlg* seen = nullptr;
    std::wstring name, product, firmware, model, software, serial, group;
    // The texts are copied while the box is still open, because it may be gone once its modal loop
    // returns. Afterwards the pointer is only compared with null.
    ModalWatcher watcher([&](QWidget& modal) {
        auto* box = dynamic_cast<DeviceVersionDlg*>(&modal);
        if (box == nullptr) return false;
        seen = box;
        name = box->name;
        product = box->product;
        firmware = box->firmware;
        model = box->model;
        software = box->softwareVersion;
        serial = box->extraLines[0];
        group = box->itemText(1069);
        saveScreenshot(*box, "device_version_box");
        box->endDialog(IDOK);
        return true;
    });
    ASSERT_TRUE(window.bars().trigger(kCmdVersionInfo));
    ASSERT_TRUE(processEventsUntil([&] { return watcher.done; }));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(name, L"Device Name: sim-611");
    // Searching backwards from position 0 can match only at position 0, so this checks that the
    // text starts with the label and leaves the value after it open.
    EXPECT_EQ(product.rfind(L"Product: ", 0), 0u);
    EXPECT_EQ(firmware,
              L"Application / Main Firmware Version: " + window.device->getFirmwareVersion().text);
    EXPECT_EQ(model.rfind(L"Model: ", 0), 0u);
    EXPECT_EQ(software.rfind(L"Software Version: ", 0), 0u);
    EXPECT_EQ(serial.rfind(L"Serial Number: ", 0), 0u);
    EXPECT_EQ(window.exchangeState().has(ExchangeItem::VersionBoxShowing), 0);
}

TEST_F(DeviceCommandsStackTest, CloseRequestEndsAnOpenCapabilityBoxFirst) {
    // The 614 has the capabilities menu and audio files.
    DeviceBaseDlg& window = openConnected(L"sim-614", L"614");
    QPointer<DeviceBaseDlg> watched(&window);
    std::vector<std::wstring> lines;
    bool boxEnded = false;
    ModalWatcher watcher([&](QWidget& modal) {
        // The close request is made from inside the box's own modal loop, and the watcher does not
        // end the box. The box can therefore finish only because the window's closing ends it,
        // which the finished signal records. The lines are copied since the box does not last
        // until they are checked.
        auto* box = dynamic_cast<DeviceCapabilitiesDlg*>(&modal);
        if (box == nullptr) return false;
        lines.assign(box->lines().begin(), box->lines().end());
        QObject::connect(box, &QDialog::finished, [&] { boxEnded = true; });
        window.requestClose(CloseStateRequested);
        return true;
    });
    ASSERT_TRUE(window.bars().trigger(kCmdCapabilities));
    ASSERT_TRUE(processEventsUntil([&] { return watched == nullptr; }));
    EXPECT_TRUE(boxEnded);
    EXPECT_EQ(lines[0], L"Load Audio Files: Not Capable");
    ASSERT_EQ(env.page.closed.size(), 1u);
    EXPECT_EQ(env.page.closed[0].value, CloseStateRequested);
}

TEST_F(DeviceCommandsStackTest, ConfigurationOfAnotherModelOrNewerFirmwareIsRefused) {
    DeviceBaseDlg& window = openConnected(L"sim-611", L"611");
    const filestest::TempFolder folder;
    struct Case {
        const wchar_t* model;
        FirmwareVersion firmware;
        const wchar_t* firmwareText;
        const wchar_t* text;
    };
    // The first file differs in model, 619 against the window's 611. The second has the right
    // model but firmware 9.0, newer than the device's, so it gets past the model check and is
    // refused for its version.
    const Case cases[] = {
        {L"619", {2, 1, 0}, L"2.1", L"Device model numbers are different"},
        {L"611", {9, 0, 0}, L"9.0", L"Device versions are different"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text);
        // A device that exists only to write the file: it gets the model and firmware of the case
        // and is saved, so the window reads a real configuration file that differs just where
        // intended.
        DevicePtr source =
            createDeviceModel({L"Harbrook", L"src", L"src", c.model, L"", false, true});
        source->setFirmwareVersion({c.firmware, 0, c.firmwareText});
        const std::filesystem::path path = folder / "other.xml";
        ASSERT_TRUE(DeviceConfigFile(path, source.get()).save());
        const FileDialogHook previous =
            setFileDialogHook([&](const FileDialogRequest&) { return path.wstring(); });
        RecordedBoxes boxes;
        // One system setting stands for the device's state: a refused file must leave it as it was
        // before the load.
        const int before = window.device->systemList->getInt(0);
        window.loadConfiguration();
        setFileDialogHook(previous);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.text);
        EXPECT_EQ(boxes.boxes[0].title, L"Load Configuration Error");
        EXPECT_EQ(window.device->systemList->getInt(0), before);
    }
}

// Save and Load open the file dialog in the configuration folder; Save proposes the device's
// name, Load leaves the name box empty.
TEST_F(DeviceCommandsStackTest, SaveAndLoadOpenTheConfigurationFolder) {
    DeviceBaseDlg& window = openConnected(L"sim-611", L"611");
    filestest::TempFolder home;
    // The configuration folder is looked up under HOME, so pointing that at a temporary folder
    // keeps the test out of the user's own files. It is declared after the folder and so is undone
    // before the folder goes.
    const ScopedEnvironment testHome("HOME", home.path().string());
    const OpenedFileDialog saving =
        fileDialogOpenedBy([&] { window.saveConfiguration(); }, "save_configuration_file_dialog");
    EXPECT_EQ(saving.folder, home / "Harbrook");
    EXPECT_EQ(saving.fileName, "sim-611");
    const OpenedFileDialog loading =
        fileDialogOpenedBy([&] { window.loadConfiguration(); }, "load_configuration_device_window");
    EXPECT_EQ(loading.folder, home / "Harbrook");
    EXPECT_EQ(loading.fileName, "");
}

TEST_F(DeviceCommandsStackTest, SavedConfigurationLoadsBackAndAFailedSaveIsReported) {
    DeviceBaseDlg& window = openConnected(L"sim-611", L"611");
    const filestest::TempFolder folder;
    // The hook reads this path by reference, so assigning a new one later redirects the next
    // dialog without a new hook.
    std::filesystem::path chosen = folder / "sim-611.xml";
    const FileDialogHook previous =
        setFileDialogHook([&](const FileDialogRequest&) { return chosen.wstring(); });
    RecordedBoxes boxes;
    HBSettingsList& system = *window.device->systemList;
    system.setInt(0, 1);
    window.saveConfiguration();
    // The setting is saved as 1 and then changed to 0, so the 1 found after loading can only have
    // come from the file.
    system.setInt(0, 0);
    window.loadConfiguration();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(system.getInt(0), 1);

    // The parent folder does not exist, so the file cannot be written. The message must name the
    // full path, which tells the user where the save failed.
    chosen = folder / "missing-folder" / "sim-611.xml";
    window.saveConfiguration();
    setFileDialogHook(previous);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, L"Save Configuration");
    EXPECT_NE(boxes.boxes[0].text.find(chosen.wstring()), std::wstring::npos);
}

}  // namespace
}  // namespace devicewindowtest
