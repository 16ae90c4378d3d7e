// The talent-console sheet window DeviceDlg616 against simulated 616s through the stand-in
// ConMon service: its two pages, the gain slider's step buttons, the tally outputs' interlocks,
// the firmware rule and the Capabilities command with its device-specific switch. Screenshots
// of both pages and of the capability box go to the build folder.

#include "ui/models/device_dlg_616.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "models/catalog.h"
#include "models/device_option.h"
#include "res/dialogs/device_616_dialogs.h"
#include "res/dialogs/device_boxes.h"
#include "res/dialogs/device_window_bars.h"
#include "settings/hb_msg_id.h"
#include "tests/ui/models/sheet_window_test_support.h"
#include "ui/controls/device_boxes.h"
#include "ui/models/device_window_factory.h"
#include "ui/models/on_off_outputs.h"

namespace devicewindowtest {
namespace {

constexpr int kGainSetting = 1;        // mic-pre setting of the gain
constexpr int kDeviceSpecificId = 11;  // the switch of device-specific row 0

class DeviceDlg616Test : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    DeviceDlg616& openConnected(const std::wstring& name, FirmwareVersion firmware = {1, 1, 0},
                                std::uint32_t capabilities = 0) {
        return openSheetWindow<DeviceDlg616>(env, simulated, name, L"616", firmware, capabilities);
    }

    QAbstractButton* button(const PropertyPage& page, int id) {
        return qobject_cast<QAbstractButton*>(page.item(id));
    }

    DeviceWindowStack env{sheetLinkSettings()};
    SimulatedDevice* simulated = nullptr;
};

TEST_F(DeviceDlg616Test, OpensBothPagesAndTheGainStepsReachTheDevice) {
    ASSERT_NE(deviceWindowClass(findCatalogIndex(L"616")).make, nullptr);
    DeviceDlg616& window = openConnected(L"sim-616");
    expectTabs(window, {"General", "Tally Outputs"});

    const HBSettingsList& micPre = *simulated->model().micPreLists[0];
    const int before = micPre.getInt(kGainSetting);
    window.general->OnCommand(k616GainUp, ControlNotify::Clicked);
    EXPECT_TRUE(processEventsUntil([&] { return micPre.getInt(kGainSetting) == before + 1; }));
    window.general->OnCommand(k616GainDown, ControlNotify::Clicked);
    window.general->OnCommand(k616GainDown, ControlNotify::Clicked);
    EXPECT_TRUE(processEventsUntil([&] { return micPre.getInt(kGainSetting) == before - 1; }));
    saveScreenshot(window, QStringLiteral("device_616_general"));
    window.sheet().setActivePage(1);
    processPendingEvents();
    saveScreenshot(window, QStringLiteral("device_616_tally"));
}

// A refresh of the system list: each output not under manual control is switched off in the
// list (nothing sent) and its button greyed; "Output 2 Source" works only in the manual mode.
TEST_F(DeviceDlg616Test, TallyRefreshKeepsOutputsOffUnlessManual) {
    struct Case {
        int source1, source2, mode;
        bool manual1, manual2;
    };
    const Case cases[] = {
        {0, 0, 0, true, true},
        {1, 0, 0, false, true},
        {0, 2, 0, true, false},
        {0, 0, 1, true, false},
    };
    DeviceDlg616& window = openConnected(L"sim-616-tally");
    window.sheet().setActivePage(1);
    processPendingEvents();
    DevicePage616Tally& tally = *window.tally;
    HBSettingsList& own = *window.device->systemList;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source1 << " " << c.source2 << " " << c.mode);
        const int values[] = {c.source1, c.source2, c.mode};
        for (std::size_t k = 0; k < tally.configuration.size(); ++k) {
            own.setInt(tally.configuration[k].settingId(), values[k]);
        }
        for (const int onOff : kOnOffSettings) {
            own.setInt(onOff, 1);
        }
        tally.onSettingChanged(SettingsListType::System, {});
        tally.updateData(false);
        const bool manual[] = {c.manual1, c.manual2};
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(button(tally, k616TallyButtons[k])->isEnabled(), manual[k]);
            EXPECT_EQ(own.getInt(kOnOffSettings[k]), manual[k] ? 1 : 0);
            EXPECT_EQ(button(tally, k616TallyButtons[k])->text(),
                      manual[k] ? QStringLiteral("On") : QStringLiteral("Off"));
        }
        EXPECT_EQ(tally.item(k616TallyConfiguration[1])->isEnabled(), c.mode == 0);
    }
    saveScreenshot(window, QStringLiteral("device_616_tally_mode"));
}

// The user leaves manual mode: "Output 2 Source" and the "Output 2" button grey at once and the
// choice reaches the device; back in manual mode both work again.
TEST_F(DeviceDlg616Test, OperatingModeChoiceGreysOutputTwoAtOnce) {
    DeviceDlg616& window = openConnected(L"sim-616-mode");
    window.sheet().setActivePage(1);
    processPendingEvents();
    DevicePage616Tally& tally = *window.tally;
    const HBSettingsList& own = *window.device->systemList;
    const int modeId = tally.configuration[DevicePage616Tally::kOperatingMode].settingId();
    const int manual = optionIndexOf(own, modeId, DevicePage616Tally::kManual);
    ASSERT_GE(manual, 0);
    const int other = manual == 0 ? 1 : 0;
    const int mode = k616TallyConfiguration[DevicePage616Tally::kOperatingMode];

    combo(tally, mode)->setCurrentIndex(other);
    tally.OnCommand(mode, ControlNotify::SelectionChanged);
    EXPECT_FALSE(tally.item(k616TallyConfiguration[1])->isEnabled());
    EXPECT_FALSE(button(tally, k616TallyButtons[1])->isEnabled());
    EXPECT_TRUE(button(tally, k616TallyButtons[0])->isEnabled());
    const int sent = own.getOptionValue(modeId, other);
    EXPECT_TRUE(
        processEventsUntil([&] { return simulated->model().systemList->getInt(modeId) == sent; }));

    combo(tally, mode)->setCurrentIndex(manual);
    tally.OnCommand(mode, ControlNotify::SelectionChanged);
    EXPECT_TRUE(tally.item(k616TallyConfiguration[1])->isEnabled());
    EXPECT_TRUE(button(tally, k616TallyButtons[1])->isEnabled());
}

TEST_F(DeviceDlg616Test, FirmwareFrom11AsksForTheCapabilities) {
    struct Case {
        FirmwareVersion firmware;
        const wchar_t* name;
        bool asks;
    };
    const Case cases[] = {{{1, 0, 9}, L"sim-616-109", false}, {{1, 1, 0}, L"sim-616-110", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asks ? "1.1.0" : "1.0.9");
        DeviceDlg616& window = openConnected(c.name, c.firmware);
        constexpr std::uint32_t kBits = OptionDeviceInfoCommand | OptionAskCapabilities;
        EXPECT_EQ((window.device->options.load() & kBits) == kBits, c.asks);
        // The link is up: the device was asked before its settings were read, or never.
        EXPECT_EQ(simulated->receivedCount(GetDeviceInfoId) > 0, c.asks);
        env.closeAll();
    }
}

TEST_F(DeviceDlg616Test, CapabilitiesCommandNeedsDeviceSpecific1AndSendsTheSwitch) {
    DeviceDlg616& plain = openConnected(L"sim-616-plain");
    EXPECT_FALSE(plain.bars().isCommandEnabled(kCmdCapabilities));
    env.closeAll();

    DeviceDlg616& window =
        openConnected(L"sim-616-caps", {1, 1, 0}, DevicePage616Gen::kDeviceSpecific1);
    ASSERT_TRUE(
        processEventsUntil([&] { return window.bars().isCommandEnabled(kCmdCapabilities); }));
    const int before = simulated->model().deviceSpecificList->getInt(kDeviceSpecificId);
    QString caption;
    bool secondShown = true;
    ModalWatcher watcher([&](QWidget& modal) {
        auto* box = dynamic_cast<DeviceCapabilitiesCheckDlg*>(&modal);
        if (box == nullptr) return false;
        auto* first = qobject_cast<QAbstractButton*>(box->item(kCapabilityCheckFirst));
        caption = first->text();
        secondShown = box->item(kCapabilityCheckSecond)->isVisible();
        saveScreenshot(*box, QStringLiteral("device_616_capabilities"));
        first->click();
        box->endDialog(IDOK);
        return true;
    });
    ASSERT_TRUE(window.bars().trigger(kCmdCapabilities));
    EXPECT_TRUE(watcher.done);
    // The box's first check box is the switch, named as the device's list names it.
    EXPECT_EQ(caption.toStdWString(),
              window.device->deviceSpecificList->getLabel(kDeviceSpecificId));
    EXPECT_FALSE(secondShown);
    EXPECT_TRUE(processEventsUntil([&] {
        return simulated->model().deviceSpecificList->getInt(kDeviceSpecificId) == 1 - before;
    }));
}

}  // namespace
}  // namespace devicewindowtest
