// The venue-view window over model devices: panels for the first 24 devices laid out by row
// and column, meters and status lamps following a device's venue-view meter messages (only
// while the device is connected), the close protocol, and a screenshot of a full view.

#include "ui/venue/venue_view_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "comm/hb_msg_packet.h"
#include "devices/hb_device_manager.h"
#include "files/venue_view_file.h"
#include "models/model_factory.h"
#include "models/model_makers.h"
#include "res/dialogs/venue_view_template.h"
#include "settings/hb_msg_id.h"
#include "tests/ui/framework/gui_test_support.h"
#include "tests/ui/venue/edit_dialog_test_support.h"
#include "ui/venue/venue_edit_dlgs.h"
#include "ui/venue/venue_template.h"
#include "ui/venue/venue_view_editors.h"

namespace {

// A view record over model devices: each device connected (device_status and
// vv_device_status 1) unless told otherwise.
class ViewFixture : public testing::Test {
protected:
    void addDevice(const wchar_t* model, bool newRow = false, int column = 0,
                   bool connected = true) {
        const std::wstring name = L"dev-" + std::to_wstring(devices.size() + 1);
        devices.push_back(createDeviceModel({L"0x1", name, name, model, L"", false, true}));
        HarbrookDevice& device = *devices.back();
        HBSettingsList* local = device.getSettingsList(SettingsListType::Local, {-1, -1, -1});
        // As its window leaves a device it reads: verified, its link and state connected.
        device.protocolSupported = connected;
        local->setInt(0, connected ? 1 : 0);
        local->setInt(3, connected ? 1 : 0);
        VenueViewDevice entry;
        entry.identity = {L"0x1", name, name, model, L"", false, true};
        entry.device = &device;
        entry.newRow = newRow;
        entry.row = static_cast<std::uint8_t>(rowOf(newRow));
        entry.column = static_cast<std::uint8_t>(column != 0 ? column : nextColumn(newRow));
        for (int c = 0; c < device.getMeterChannelCount(); ++c)
            entry.channels.push_back({true, c, L"Channel " + std::to_wstring(c + 1)});
        record.devices.push_back(entry);
    }

    VenueViewDlg& open() {
        view = new VenueViewDlg(record, nullptr);
        view->create();
        view->widget().show();
        return *view;
    }

    void TearDown() override {
        if (view != nullptr && !view->isDestroyed()) view->OnCancel();
        processPendingEvents();
    }

    int rowOf(bool newRow) { return row_ += newRow ? 1 : 0; }
    int nextColumn(bool newRow) {
        column_ = newRow ? 1 : column_ + 1;
        return column_;
    }

    VenueViewRecord record{L"Stage", 0, false, {}};
    std::vector<DevicePtr> devices;
    VenueViewDlg* view = nullptr;

private:
    int row_ = 1;
    int column_ = 0;
};

HBMsgPacket meterMessage() {
    HBMsgPacket packet;
    packet.beginRequest(SendVenueViewMeterId);
    return packet;
}

ChannelStatusInfo levels(std::int8_t level) {
    ChannelStatusInfo info;
    info.channelCount = 8;
    for (auto& channel : info.channels) {
        for (auto& step : channel.levels)
            step = level;
        channel.peak = level;
    }
    info.statusCount = 1;
    info.statuses[0] = {1, 0, 1, 0};  // Rx lamp 0 green
    return info;
}

TEST_F(ViewFixture, MetersAndLampsFollowTheDevicesMessages) {
    addDevice(L"618");
    addDevice(L"618", false, 0, false);  // not connected
    open();
    ASSERT_EQ(view->panels().size(), 2u);
    EXPECT_TRUE(record.open);
    VUMeterProgressCtrl* live = view->panels()[0]->meters()[0]->meter().bar();
    VUMeterProgressCtrl* quiet = view->panels()[1]->meters()[0]->meter().bar();
    const int empty = live->levelStep();

    for (std::size_t i = 0; i < 2; ++i) {
        devices[i]->postChannelStatus(levels(-6));
        view->onVendorMessage(devices[i].get(), meterMessage());
    }
    ASSERT_TRUE(processEventsUntil([&] { return live->levelStep() != empty; }));
    processPendingEvents();
    EXPECT_EQ(quiet->levelStep(), empty);
    EXPECT_EQ(view->panels()[0]->rxRow()->lamps()[0]->optionIndex, 1);
    EXPECT_EQ(view->panels()[1]->rxRow()->lamps()[0]->optionIndex, 0);
    EXPECT_EQ(view->panels()[1]->meters()[0]->state(), ControlState::Disabled);
}

TEST_F(ViewFixture, PanelsFollowRowsAndColumns) {
    addDevice(L"8553", false, 1);  // the vertical status column behind its strips
    addDevice(L"618", false, 3);   // a gap of one column
    addDevice(L"614", true);
    open();
    const VenueTemplateMetrics& m = venueTemplateMetrics();
    const auto& panels = view->panels();
    ASSERT_EQ(panels.size(), 3u);
    EXPECT_EQ(panels[1]->origin().x(), panels[0]->width() + 5 + m.singleStatusWidth);
    EXPECT_EQ(panels[2]->origin(), QPoint(0, m.groupHeight + 5));
    EXPECT_EQ(view->panelsSize().height(), m.bottomMargin + m.groupTop + 2 * m.groupHeight + 5);

    // Hiding the first panel's status rows narrows it and moves its neighbour left.
    const int n = panels[0]->countShownMeters();
    ASSERT_GE(n, 2);
    EXPECT_EQ(panels[0]->width(), (n - 1) * m.channelPitch + m.verticalStatusWidth);
    const int before = panels[1]->origin().x();
    panels[0]->rxRow()->setActive(false);
    panels[0]->renumberMeters();
    view->relayoutPanels();
    EXPECT_EQ(panels[0]->width(), n * m.channelPitch);
    EXPECT_EQ(panels[1]->origin().x(), before - (m.verticalStatusWidth - m.channelPitch));
}

TEST_F(ViewFixture, ChannelMenuShowsAndHidesMetersAndStatusRows) {
    addDevice(L"618");   // one meter channel: no menu
    addDevice(L"8553");  // several, with a status row
    int saves = 0;
    open();
    view->saveViews = [&saves] { ++saves; };
    EXPECT_TRUE(view->channelMenu(0).empty());
    const auto menu = view->channelMenu(1);
    const int meters = devices[1]->getMeterChannelCount();
    ASSERT_EQ(static_cast<int>(menu.size()), meters + 1);
    EXPECT_EQ(menu[1].text, L"Channel 2");
    EXPECT_EQ(menu.back().text, L"Channel Status");
    EXPECT_EQ(menu.back().command, 34051 + meters);

    const int wide = view->panels()[1]->width();
    view->onChannelMenu(1, 34052);  // hide channel 2
    EXPECT_FALSE(view->panels()[1]->meters()[1]->isShown());
    EXPECT_FALSE(record.devices[1].channels[1].visible);
    EXPECT_FALSE(view->channelMenu(1)[1].checked);
    view->onChannelMenu(1, 34051 + meters);  // hide the status rows
    EXPECT_FALSE(record.devices[1].channelStatusVisible);
    EXPECT_LT(view->panels()[1]->width(), wide);
    EXPECT_EQ(saves, 2);
    view->onChannelMenu(1, 34052 + meters);  // beyond the menu: nothing
    view->onChannelMenu(0, 34051);           // a panel without a menu: nothing
    EXPECT_EQ(saves, 2);
}

TEST_F(ViewFixture, OnlyTheFirst24DevicesGetPanels) {
    for (int i = 0; i < 30; ++i)
        addDevice(L"614", i % 8 == 0 && i > 0);
    open();
    EXPECT_EQ(view->panels().size(), 24u);
}

TEST_F(ViewFixture, ClosingTellsTheOwnerOnce) {
    addDevice(L"618");
    open();
    view->closeState = CloseStateRequested;
    view->OnCancel();
    EXPECT_FALSE(record.open);
    EXPECT_EQ(view->closeState.load(), CloseStateClosing);
    view->OnCancel();  // ignored
    EXPECT_TRUE(view->isDestroyed());
}

TEST_F(ViewFixture, ActivateMainFollowsCapabilityAndRule) {
    addDevice(L"657");  // no capability bit: the button stays hidden
    addDevice(L"657");
    devices[1]->capabilities = 1;
    HBSettingsList* buttons = devices[1]->getSettingsList(SettingsListType::Buttons, {-1, -1, -1});
    ASSERT_NE(buttons, nullptr);
    buttons->setInt(16, 2);
    open();
    ASSERT_NE(view->panels()[1]->button(), nullptr);
    QWidget* hidden = view->panels()[0]->button()->button().button();
    MomentaryButtonCtrl* button = view->panels()[1]->button()->button().button();
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(button->isEnabled());

    // Pressing stores "pressed" in the task setting, releasing stores 0 again.
    const QPoint centre = button->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    EXPECT_EQ(view->panels()[1]->button()->button().optionIndex, 1);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &release);
    EXPECT_EQ(view->panels()[1]->button()->button().optionIndex, 0);

    buttons->setInt(16, 0);
    view->settingChanged(devices[1].get(), SettingsListType::Buttons, {});
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(ViewFixture, ScreenshotOfAFullView) {
    const wchar_t* models[] = {L"618", L"612",  L"615", L"619", L"619A", L"657",
                               L"658", L"8553", L"614", L"616", L"814",  L"812"};
    for (int i = 0; i < kMaxVenuePanels; ++i)
        addDevice(models[i % 12], i == 8 || i == 16);
    open();
    ASSERT_EQ(view->panels().size(), 24u);
    for (const auto& device : devices) {
        device->postChannelStatus(levels(-12));
        view->onVendorMessage(device.get(), meterMessage());
    }
    processEventsUntil([&] {
        return view->panels()[23]->meters()[0]->meter().bar()->levelStep() != kMeterEmptyStep;
    });
    view->widget().resize(view->panelsSize());
    QDir().mkpath(QStringLiteral(VELMORA_SCREENSHOT_DIR));
    EXPECT_TRUE(
        view->widget().grab().save(QStringLiteral(VELMORA_SCREENSHOT_DIR "/venue_view_24.png")));
}

// The Venue menu runs the editing dialogs on the view's own record: a device added takes its
// object from the device manager and gets a panel; a device removed loses its panel and its use
// is given back, so the manager's pass releases it; the file follows.
TEST(VenueViewEditing, TheVenueMenuEditsTheViewAndRebuildsItsPanels) {
    SavedViewsFolder folder;
    VenueViewRegistry registry;
    registry.rebuildMenu(true);  // demo mode: demo devices need no subscription
    HBDeviceManager manager;
    const DeviceIdentity a = {L"0x1", L"demo-a", L"demo-a", L"618", L"Station", true, true};
    const DeviceIdentity b = {L"0x1", L"demo-b", L"demo-b", L"612", L"Station", true, true};
    VenueViewDevice entry;
    entry.identity = a;
    entry.device = manager.acquireDevice(a);  // as the device list page binds it
    registry.addDevice(L"Stage", entry);
    auto* view = new VenueViewDlg(*registry.findView(L"Stage", true), nullptr);
    view->editors = venueViewEditDialogs(registry, manager);
    view->shownDevices = [&] { return std::vector<DeviceIdentity>{a, b}; };
    view->devicesChanged = [&] { manager.startThread(); };
    view->create();
    view->widget().show();
    ASSERT_EQ(view->panels().size(), 1u);
    for (const wchar_t* item : {L"Add Device", L"Remove Device", L"Reorder"}) {
        bool enabled = false;
        for (const QAction* action : view->widget().findChildren<QAction*>()) {
            if (action->text() == QString::fromWCharArray(item)) enabled = action->isEnabled();
        }
        EXPECT_TRUE(enabled) << QString::fromWCharArray(item).toStdString();
    }

    // Chooses `row` in the editing dialog that the command opens.
    const auto choose = [&](int command, int row) {
        QTimer::singleShot(0, view, [row] {
            auto* dialog = dynamic_cast<DeviceListSelectDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr || row >= dialog->list().rowCount()) {
                ADD_FAILURE() << "no editing dialog with row " << row;
                if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    other->reject();
                return;
            }
            dialog->list().widget()->topLevelItem(row)->setSelected(true);
            dialog->OnOK();
        });
        view->OnCommand(command, ControlNotify::Clicked);
    };
    choose(kCommandVenueAddDevice, 1);
    ASSERT_EQ(view->panels().size(), 2u);
    HarbrookDevice* added = manager.findDevice(L"demo-b").get();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(view->panels()[1]->device(), added);
    EXPECT_EQ(added->referenceCount.load(), 1);

    choose(kCommandVenueRemoveDevice, 0);
    ASSERT_EQ(view->panels().size(), 1u);
    EXPECT_EQ(view->panels()[0]->device(), added);
    // Its last user gave it back: the manager's pass releases it.
    EXPECT_TRUE(processEventsUntil([&] { return manager.findDevice(L"demo-a") == nullptr; }));

    VenueViewRegistry saved;
    ASSERT_TRUE(VenueViewFile(saved).load());
    ASSERT_NE(saved.findView(L"Stage", true), nullptr);
    ASSERT_EQ(saved.findView(L"Stage", true)->devices.size(), 1u);
    EXPECT_EQ(saved.findView(L"Stage", true)->devices[0].identity.defaultName, L"demo-b");
    view->OnCancel();
    processPendingEvents();
}

}  // namespace
