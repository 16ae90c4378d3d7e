// The measurement-microphone sheet window DeviceDlg8425 against simulated 8425s through the
// stand-in ConMon service: its three pages with the device's values, the manual sensitivity
// sent as it is typed, a microphone's report refreshing only that microphone's controls, the
// TEDS pages greyed while no data sheet is read, and no sensitivity box for a short list.
// Screenshots of the pages go to the build folder.

#include "ui/models/device_dlg_8425.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>

#include "models/catalog.h"
#include "res/dialogs/device_8425_dialogs.h"
#include "tests/ui/models/sheet_window_test_support.h"
#include "ui/models/device_window_factory.h"

namespace devicewindowtest {
namespace {

constexpr int kTypeSetting = 0;  // TEDS-mic settings
constexpr int kGainSetting = 1;
constexpr int kSensitivitySetting = 2;

// Types `text` into a widget key by key, as the user does.
void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const int key = c == u'.' ? Qt::Key_Period : Qt::Key_0 + (c.unicode() - u'0');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
    }
}

class DeviceDlg8425Test : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    DeviceDlg8425& openConnected(const std::wstring& name) {
        return openSheetWindow<DeviceDlg8425>(env, simulated, name, L"8425");
    }

    HBSettingsList& simulatedMic(int m) {
        return *simulated->model().tedsMicLists[static_cast<std::size_t>(m)];
    }

    DeviceWindowStack env{sheetLinkSettings()};
    SimulatedDevice* simulated = nullptr;
};

TEST_F(DeviceDlg8425Test, OpensItsPagesAndSendsTheSensitivityAsTyped) {
    ASSERT_NE(deviceWindowClass(findCatalogIndex(L"8425")).make, nullptr);
    DeviceDlg8425& window = openConnected(L"sim-8425");
    expectTabs(window, {"Mic Inputs", "TEDS Mic 1", "TEDS Mic 2"});

    // The TEDS values the device reported are shown.
    const HBSettingsList& info = *window.device->tedsInfoLists[1];
    auto* serial = qobject_cast<QLineEdit*>(window.teds2->item(k8425TedsBoxes[1][2]));
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->text().toStdWString(), info.getText(info.getIdAt(2)));
    EXPECT_FALSE(serial->text().isEmpty());

    // Mic 2's manual sensitivity, typed: each accepted step is stored and sent.
    auto* edit = qobject_cast<QLineEdit*>(window.mic->item(k8425Sensitivity[1]));
    ASSERT_NE(edit, nullptr);
    edit->clear();
    type(edit, QStringLiteral("12.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
    const HBSettingsList& own = *window.device->tedsMicLists[1];
    EXPECT_EQ(own.getText(kSensitivitySetting), L"12.5");
    EXPECT_TRUE(processEventsUntil([&] {
        return simulatedMic(1).getInt(kSensitivitySetting) == own.getInt(kSensitivitySetting);
    }));
    EXPECT_NE(simulatedMic(0).getInt(kSensitivitySetting), own.getInt(kSensitivitySetting));

    saveScreenshot(window, QStringLiteral("device_8425_mic"));
    for (int page = 1; page <= 2; ++page) {
        window.sheet().setActivePage(page);
        processPendingEvents();
        saveScreenshot(window, QStringLiteral("device_8425_teds%1").arg(page));
    }
}

TEST_F(DeviceDlg8425Test, AMicrophonesReportRefreshesOnlyItsControls) {
    DeviceDlg8425& window = openConnected(L"sim-8425-refresh");
    QComboBox* gain1 = combo(*window.mic, k8425MicCombos[0][1]);
    QComboBox* gain2 = combo(*window.mic, k8425MicCombos[1][1]);
    const int shown1 = gain1->currentIndex();
    const int next2 = gain2->currentIndex() == 0 ? 1 : 0;
    // Mic 1 changes in the program's list without a report; Mic 2 is reported by the device.
    HBSettingsList& own1 = *window.device->tedsMicLists[0];
    own1.setOptionIndex(kGainSetting, shown1 == 0 ? 1 : 0);
    simulatedMic(1).setOptionIndex(kGainSetting, next2);
    simulated->sendSettingChange(SettingsListType::TedsMic, {-1, -1, 1}, kGainSetting);
    ASSERT_TRUE(processEventsUntil([&] { return gain2->currentIndex() == next2; }));
    EXPECT_EQ(gain1->currentIndex(), shown1);
}

// A TEDS page's values are greyed while the microphone's TEDS-mic setting 0 is not 1: after
// the device's report, and when the page is shown after the value changed unreported.
TEST_F(DeviceDlg8425Test, TedsPageGreysWhileNoDataSheetIsRead) {
    DeviceDlg8425& window = openConnected(L"sim-8425-teds");
    const auto enabled = [](const DevicePage8425Teds& page) {
        return page.item(k8425TedsBoxes[page.microphone()][0])->isEnabled();
    };
    ASSERT_EQ(window.device->tedsMicLists[0]->getInt(kTypeSetting), 1);
    EXPECT_TRUE(enabled(*window.teds1));

    simulatedMic(0).setInt(kTypeSetting, 0);
    simulated->sendSettingChange(SettingsListType::TedsMic, {-1, -1, 0}, kTypeSetting);
    EXPECT_TRUE(processEventsUntil([&] { return !enabled(*window.teds1); }));
    EXPECT_TRUE(enabled(*window.teds2));
    window.sheet().setActivePage(1);
    processPendingEvents();
    saveScreenshot(window, QStringLiteral("device_8425_teds1_greyed"));

    window.sheet().setActivePage(0);
    window.device->tedsMicLists[0]->setInt(kTypeSetting, 1);
    window.sheet().setActivePage(1);
    EXPECT_TRUE(enabled(*window.teds1));
}

TEST_F(DeviceDlg8425Test, ATwoSettingMicListHasNoSensitivityBox) {
    SimulatedDevice& device = env.stack.addDevice(L"sim-8425-short", L"8425");
    HarbrookDevice& own = env.deviceFor(device);
    // Mic 2's list holds only its type and gain.
    HBSettingsList& list = *own.tedsMicLists[1];
    const SettingRecord kept[] = {*list.getRecordAt(0), *list.getRecordAt(1)};
    list.load(2, kept, 1);
    DeviceDlg8425& window = env.open<DeviceDlg8425>(own);
    ASSERT_TRUE(processEventsUntil([&] { return linkStateOf(own) == LinkConnected; }));
    EXPECT_EQ(window.mic->sensitivity[1].state(), ControlState::Hidden);
    EXPECT_FALSE(window.mic->item(k8425Sensitivity[1])->isVisible());
    EXPECT_TRUE(window.mic->item(k8425Sensitivity[0])->isVisible());
}

}  // namespace
}  // namespace devicewindowtest
