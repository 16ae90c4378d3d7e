// Venue views from the main window: the views of "VenueViews.xml" in the VenueView pop-up of
// their mode; a view opened from its item binds its devices through the device manager, shows
// them, and gives them back when it closes (also through the close protocol); a simulated
// device on the stand-in ConMon service drives its panel's state and meters; "Create View"
// and the view's Venue menu run the editing dialogs through their seam (stand-ins, and the
// program's own dialogs).

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "app_test_support.h"
#include "comm/hb_msg_packet.h"
#include "devices/hb_device_manager.h"
#include "files/ini_file.h"
#include "files/venue_view_file.h"
#include "models/demo_devices.h"
#include "res/dialogs/get_text_template.h"
#include "res/dialogs/main_dialog_template.h"
#include "res/dialogs/venue_view_template.h"
#include "settings/hb_msg_id.h"
#include "ui/framework/message_box.h"
#include "ui/helperdialogs/get_text_base_dlg.h"
#include "ui/venue/venue_edit_dlgs.h"
#include "ui/venue/venue_view_dlg.h"
#include "ui/venue/venue_view_editors.h"

namespace {

constexpr int kFirstView = 34000;
constexpr std::uint32_t kVenueViewMeterCapability = 0x400;

DeviceIdentity demoDevice(const wchar_t* name) {
    const auto found =
        std::find_if(g_demoDevices.begin(), g_demoDevices.end(),
                     [name](const DeviceIdentity& d) { return d.deviceName == name; });
    return *found;
}

VenueViewDevice viewDevice(const DeviceIdentity& identity) {
    VenueViewDevice entry;
    entry.identity = identity;
    entry.channels = {{true, 0, L"Channel 1"}};
    return entry;
}

// Runs `work` on the first shown top-level window of type T, once it is shown (the event loop
// of a modal run started after this call).
template <class T>
void whenShown(std::function<void(T&)> work) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, work] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<T*>(widget);
            if (window == nullptr || !window->isVisible()) continue;
            poll->stop();
            poll->deleteLater();
            work(*window);
            return;
        }
    });
    poll->start(10);
}

class VenueViewsTest : public MainWindowFixture {
protected:
    // Writes "VenueViews.xml" with the devices, each into the view named with it.
    static void writeViews(const std::vector<std::pair<std::wstring, VenueViewDevice>>& devices) {
        VenueViewRegistry written;
        for (const auto& [view, device] : devices)
            written.addDevice(view, device);
        ASSERT_TRUE(VenueViewFile(written).save());
    }

    CHarbrookControllerDlg& openWith(AppServices services, VenueViewEditors editors = {}) {
        services.venueViews = &registry;
        return open(std::move(services), [&editors](CHarbrookControllerDlg& made) {
            made.deviceInfoPage().setVenueViewEditors(std::move(editors));
        });
    }

    std::vector<std::wstring> menuEntries() const {
        std::vector<std::wstring> texts;
        for (const QAction* action : dialog->bars().subMenu(kVenueViewPopup)->actions())
            texts.push_back(action->isSeparator() ? L"-" : action->text().toStdWString());
        return texts;
    }

    // Whether the view's Venue menu offers its edits (all three alike).
    static std::vector<bool> editsOffered(VenueViewDlg& view) {
        std::vector<bool> offered;
        for (const QAction* action : view.findChildren<QAction*>()) {
            const QString text = action->text();
            if (text == "Add Device" || text == "Remove Device" || text == "Reorder")
                offered.push_back(action->isEnabled());
        }
        return offered;
    }

    VenueViewDlg* viewOf(const wchar_t* name) const {
        return dynamic_cast<VenueViewDlg*>(
            findWindow(dialog->deviceInfoPage().venueViewWindow(name)));
    }

    VenueViewRegistry registry;
};

TEST_F(VenueViewsTest, TheFilesViewsAreInThePopUpOfTheirMode) {
    writeViews({{L"Stage", viewDevice({L"Harbrook", L"stage-618", L"stage-618", L"618",
                                       L"Model 618", false, true})},
                {L"Demo Stage", viewDevice(demoDevice(L"HB-M618-DEMO"))}});
    openWith(appServices(nullptr, &manager));
    using Texts = std::vector<std::wstring>;
    EXPECT_EQ(menuEntries(), (Texts{L"Create View", L"Delete View", L"-", L"Stage"}));
    EXPECT_EQ(dialog->bars().commandText(kFirstView), L"Stage");
    // Without their editing dialogs the two edits are not offered.
    EXPECT_FALSE(dialog->bars().isCommandEnabled(kCmdCreateView));
    EXPECT_FALSE(dialog->bars().isCommandEnabled(kCmdDeleteView));

    ASSERT_TRUE(dialog->bars().trigger(kCmdDemoMode));
    EXPECT_EQ(menuEntries(), (Texts{L"Create View", L"Delete View", L"-", L"Demo Stage"}));
    EXPECT_EQ(dialog->bars().commandText(kFirstView), L"Demo Stage");
    ASSERT_TRUE(dialog->bars().trigger(kCmdNormalMode));
    EXPECT_EQ(menuEntries(), (Texts{L"Create View", L"Delete View", L"-", L"Stage"}));
}

TEST_F(VenueViewsTest, AViewBindsItsDevicesAndGivesThemBackWhenItCloses) {
    writeViews({{L"Demo Stage", viewDevice(demoDevice(L"HB-M618-DEMO"))},
                {L"Demo Stage", viewDevice(demoDevice(L"HB-M612-DEMO"))}});
    openWith(appServices(nullptr, &manager));
    ASSERT_TRUE(dialog->bars().trigger(kCmdDemoMode));
    ASSERT_TRUE(dialog->bars().trigger(kFirstView));
    VenueViewDlg* view = viewOf(L"Demo Stage");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->record().open);
    ASSERT_EQ(view->panels().size(), 2u);
    EXPECT_EQ(manager.deviceCount(), 2u);
    HarbrookDevice* device = manager.findDevice(L"HB-M618-DEMO").get();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->referenceCount.load(), 1);
    EXPECT_EQ(editsOffered(*view), std::vector<bool>(3, false));  // no editing dialogs
    saveScreenshot(*view, "venue_view_from_main_window");

    ASSERT_TRUE(dialog->bars().trigger(kFirstView));  // open already: no second window
    EXPECT_EQ(manager.deviceCount(), 2u);
    EXPECT_EQ(device->referenceCount.load(), 1);

    // A double click on the device's label shows the device's own window.
    view->OnCommand(view->panels()[0]->frame()->labelId(), ControlNotify::DoubleClicked);
    ASSERT_TRUE(waitUntil([&] {
        const auto entry = manager.findEntry(L"HB-M618-DEMO");
        return entry && entry->dialogShown;
    }));
    EXPECT_EQ(device->referenceCount.load(), 2);

    // Closed, the view gives its devices back: the one no window uses is released.
    view->OnCancel();
    EXPECT_FALSE(dialog->deviceInfoPage().venueViewWindow(L"Demo Stage"));
    const VenueViewRecord* record = registry.findView(L"Demo Stage", true);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->open);
    EXPECT_TRUE(std::all_of(record->devices.begin(), record->devices.end(),
                            [](const VenueViewDevice& d) { return d.device == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return manager.deviceCount() == 1; }));
    EXPECT_EQ(device->referenceCount.load(), 1);
}

TEST_F(VenueViewsTest, TheCloseProtocolClosesOpenViews) {
    writeViews({{L"Demo Stage", viewDevice(demoDevice(L"HB-M618-DEMO"))}});
    openWith(appServices(nullptr, &manager));
    ASSERT_TRUE(dialog->bars().trigger(kCmdDemoMode));
    ASSERT_TRUE(dialog->bars().trigger(kFirstView));
    ASSERT_NE(viewOf(L"Demo Stage"), nullptr);

    dialog->OnCancel();
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(registry.findView(L"Demo Stage", true)->open);
    EXPECT_EQ(manager.deviceCount(), 0u);
}

// A device found under a new Dante name (its default name unchanged) keeps its place in the
// view; the view's device is subscribed, its window links in the background, and the device's
// state and venue meters reach the panel.
TEST_F(VenueViewsTest, ASimulatedDeviceDrivesItsPanel) {
    ConMonStandIn service;
    service.start();
    SimulatedDevice::Config config;
    config.name = L"renamed-618";
    config.model = L"618";
    config.facts.capabilities = kVenueViewMeterCapability;
    auto simulated = std::make_unique<SimulatedDevice>(service, config);
    DanteServices services(testServices(service.port()));
    ASSERT_TRUE(services.start());
    writeViews({{L"Stage", viewDevice({L"Harbrook", L"stage-618", L"stage-618", L"618",
                                       L"Model 618", false, true})}});
    const BrowseDeviceInfo row{"renamed-618", "stage-618", 4, "Harbrook", "618"};
    openWith(
        appServices(&services, &manager, [row] { return std::vector<BrowseDeviceInfo>{row}; }));
    dialog->deviceInfoPage().refreshDeviceList();

    ASSERT_TRUE(dialog->bars().trigger(kFirstView));
    VenueViewDlg* view = viewOf(L"Stage");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->panels().size(), 1u);
    const HarbrookDevice* device = view->panels()[0]->device();
    EXPECT_EQ(device->getDanteName(), L"renamed-618");
    EXPECT_TRUE(
        waitUntil([&] { return service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "renamed-618"); },
                  std::chrono::seconds(10)));
    GrpCtrlMeter& meter = *view->panels()[0]->meters()[0];
    ASSERT_TRUE(waitUntil([&] { return meter.state() == ControlState::Enabled; },
                          std::chrono::seconds(10)));

    VUMeterProgressCtrl* bar = meter.meter().bar();
    const int empty = bar->levelStep();
    HBMsgPacket levels;  // channel 0 at -6 dB in every step
    levels.beginRequest(SendVenueViewMeterId);
    const int length = levels.beginLengthByte();
    levels.appendBytes(
        std::vector<std::uint8_t>{0, 10, 0, 250, 250, 250, 250, 250, 250, 250, 250, 250});
    levels.endLengthByte(length);
    levels.finish();
    EXPECT_TRUE(waitUntil(
        [&] {
            simulated->sendPacket(levels);
            return bar->levelStep() != empty;
        },
        std::chrono::seconds(10)));
    saveScreenshot(*view, "venue_view_simulated_618");

    view->OnCancel();
    EXPECT_TRUE(waitUntil([&] { return manager.deviceCount() == 0; }, std::chrono::seconds(20)));
    // The entry goes first; the unsubscription follows on the releasing thread.
    EXPECT_TRUE(waitUntil(
        [&] { return !service.isSubscribed(CONMON_CHANNEL_TYPE_STATUS, "renamed-618"); }));
}

// The editing dialogs through their seam: stand-ins that change the registry as the dialogs
// do, acquiring the devices added to an open view and giving back the ones removed.
class VenueEditorsTest : public VenueViewsTest {
protected:
    VenueViewEditors editors() {
        VenueViewEditors made;
        made.addDevices = [this](QWidget*, const std::wstring& name, bool create,
                                 const std::vector<DeviceIdentity>& offered) {
            adds.push_back({name, create, offered.size()});
            const auto chosen = std::find_if(offered.begin(), offered.end(),
                                             [&](const auto& d) { return d.deviceName == toAdd; });
            if (chosen == offered.end()) return false;
            VenueViewDevice entry = viewDevice(*chosen);
            if (registry.isViewActive(name)) entry.device = manager.acquireDevice(*chosen);
            registry.addDevice(name, entry);
            return true;
        };
        made.removeDevices = [this](QWidget*, const std::wstring& name,
                                    const std::vector<DeviceIdentity>& inView) {
            for (const DeviceIdentity& identity : inView) {
                if (identity.deviceName == toRemove)
                    dropViewReference(registry.removeDevice(name, identity));
            }
            // A manager pass while the dialog still runs: the panel still shows the device,
            // so the view's hold keeps it.
            manager.startThread();
            keptDuringEdit = waitUntil([&] { return manager.pendingPasses() == 0; }) &&
                             manager.findDevice(toRemove) != nullptr;
            return true;
        };
        made.removeViews = [this](QWidget*) {
            ++viewRemovals;
            return false;
        };
        return made;
    }

    struct Add {
        std::wstring name;
        bool create;
        std::size_t offered;
    };
    std::vector<Add> adds;
    std::wstring toAdd;
    std::wstring toRemove;
    bool keptDuringEdit = false;
    int viewRemovals = 0;
};

TEST_F(VenueEditorsTest, CreateViewNamesItAddsDevicesAndOpensIt) {
    openWith(appServices(nullptr, &manager), editors());
    ASSERT_TRUE(dialog->bars().trigger(kCmdDemoMode));
    EXPECT_TRUE(dialog->bars().isCommandEnabled(kCmdCreateView));
    ASSERT_TRUE(dialog->bars().trigger(kCmdDeleteView));  // no view yet: nothing to delete
    EXPECT_EQ(viewRemovals, 0);

    for (const bool named : {false, true}) {
        whenShown<GetTextBaseDlg>([named](GetTextBaseDlg& naming) {
            EXPECT_EQ(naming.windowTitle(), QStringLiteral("VenueView Create"));
            naming.setItemText(kGetTextEdit, L"Hall");
            if (named) {
                naming.OnOK();
            } else {
                naming.OnCancel();
            }
        });
        toAdd = L"HB-M618-DEMO";
        ASSERT_TRUE(dialog->bars().trigger(kCmdCreateView));
        EXPECT_EQ(adds.size(), named ? 1u : 0u);
    }
    EXPECT_EQ(adds[0].name, L"Hall");
    EXPECT_TRUE(adds[0].create);
    EXPECT_EQ(adds[0].offered, dialog->deviceInfoPage().shownList().size());
    VenueViewDlg* view = viewOf(L"Hall");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->panels().size(), 1u);
    EXPECT_EQ(dialog->bars().commandText(kFirstView), L"Hall");
    ASSERT_TRUE(dialog->bars().trigger(kCmdDeleteView));
    EXPECT_EQ(viewRemovals, 1);

    // The view's Venue menu: a device added is bound and shown, one removed is given back.
    EXPECT_EQ(editsOffered(*view), (std::vector<bool>{true, true, false}));  // no reorder editor
    toAdd = L"HB-M612-DEMO";
    ASSERT_TRUE(view->OnCommand(kCommandVenueAddDevice, ControlNotify::Clicked));
    ASSERT_EQ(view->panels().size(), 2u);
    EXPECT_EQ(adds.back().name, L"Hall");
    EXPECT_FALSE(adds.back().create);
    EXPECT_EQ(manager.deviceCount(), 2u);
    toRemove = L"HB-M618-DEMO";
    ASSERT_TRUE(view->OnCommand(kCommandVenueRemoveDevice, ControlNotify::Clicked));
    ASSERT_EQ(view->panels().size(), 1u);
    EXPECT_EQ(view->panels()[0]->device()->getDanteName(), L"HB-M612-DEMO");
    EXPECT_TRUE(keptDuringEdit);
    EXPECT_TRUE(waitUntil([&] { return manager.deviceCount() == 1; }));
}

// The program's own editors: "Create View" runs the add dialog in create mode over the shown
// rows, and the view it made opens with the chosen device.
TEST_F(VenueViewsTest, CreateViewRunsTheAddDialogAndOpensTheView) {
    openWith(appServices(nullptr, &manager), venueViewEditDialogs(registry, manager));
    ASSERT_TRUE(dialog->bars().trigger(kCmdDemoMode));
    whenShown<GetTextBaseDlg>([](GetTextBaseDlg& naming) {
        naming.setItemText(kGetTextEdit, L"Hall");
        naming.OnOK();
    });
    std::wstring title;
    whenShown<VenueViewAddDeviceDlg>([&title](VenueViewAddDeviceDlg& adding) {
        title = adding.windowTitle().toStdWString();
        const auto& shown = adding.shown();
        const auto row = std::find_if(shown.begin(), shown.end(), [](const DeviceIdentity& d) {
            return d.deviceName == L"HB-M618-DEMO";
        });
        if (row != shown.end())
            adding.list().widget()->topLevelItem(int(row - shown.begin()))->setSelected(true);
        adding.OnOK();
    });
    ASSERT_TRUE(dialog->bars().trigger(kCmdCreateView));
    EXPECT_EQ(title, L"Venue Create: Hall");
    VenueViewDlg* view = viewOf(L"Hall");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->panels().size(), 1u);
    EXPECT_EQ(view->panels()[0]->device(), manager.findDevice(L"HB-M618-DEMO").get());
    EXPECT_EQ(editsOffered(*view), (std::vector<bool>{true, true, true}));
    VenueViewRegistry saved;
    ASSERT_TRUE(VenueViewFile(saved).load());
    EXPECT_NE(saved.findView(L"Hall", true), nullptr);
}

TEST_F(VenueEditorsTest, ATwentyFirstViewOfAModeIsRefused) {
    for (int i = 0; i < kMaxVenueViews; ++i)
        registry.addDevice(L"View " + std::to_wstring(i), viewDevice(demoDevice(L"HB-M618-DEMO")));
    openWith(appServices(nullptr, &manager), editors());
    ASSERT_TRUE(dialog->bars().trigger(kCmdDemoMode));
    ASSERT_TRUE(dialog->bars().trigger(kCmdCreateView));
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"A maximum of 20 views is allowed."});
    EXPECT_EQ(boxTitles, std::vector<std::wstring>{L"Number of Views"});
    EXPECT_TRUE(adds.empty());
    // The normal mode's list has its own limit: the name is asked for there.
    ASSERT_TRUE(dialog->bars().trigger(kCmdNormalMode));
    whenShown<GetTextBaseDlg>([](GetTextBaseDlg& naming) { naming.OnCancel(); });
    ASSERT_TRUE(dialog->bars().trigger(kCmdCreateView));
    EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
