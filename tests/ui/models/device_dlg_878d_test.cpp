// The audio-interface sheet window DeviceDlg878D against simulated 878Ds through the stand-in
// ConMon service: its pages with the device's values, the GPO on/off interlock and the
// firmware rule of the GPO sources. Screenshots of both pages go to the build folder.

#include "ui/models/device_dlg_878d.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "models/catalog.h"
#include "res/dialogs/device_878d_dialogs.h"
#include "tests/ui/models/sheet_window_test_support.h"
#include "ui/models/device_window_factory.h"
#include "ui/models/on_off_outputs.h"

namespace devicewindowtest {
namespace {

class DeviceDlg878DTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    DeviceDlg878D& openConnected(FirmwareVersion firmware, const std::wstring& name) {
        // The pointer simulated is null until this call sets it to the new device; a second call
        // replaces it, so it stands for the latest one.
        return openSheetWindow<DeviceDlg878D>(env, simulated, name, L"878D", firmware);
    }

    DeviceWindowStack env{sheetLinkSettings()};
    SimulatedDevice* simulated = nullptr;
};

TEST_F(DeviceDlg878DTest, GpoButtonWorksOnlyUnderManualControl) {
    ASSERT_NE(deviceWindowClass(findCatalogIndex(L"878D")).make, nullptr);
    DeviceDlg878D& window = openConnected({1, 2, 0}, L"sim-878d");
    ASSERT_EQ(window.sheet().pageCount(), 2);
    EXPECT_EQ(window.sheet().tabText(0), QStringLiteral("General"));
    EXPECT_EQ(window.sheet().tabText(1), QStringLiteral("GPO"));
    saveScreenshot(window, QStringLiteral("device_878d_general"));
    window.sheet().setActivePage(1);
    processPendingEvents();

    DevicePage878DGpo& gpo = *window.gpo;
    HBSettingsList& own = *window.device->systemList;
    const int sourceId = DevicePage878DGpo::kSourceSettings[0];
    // kManualSource is a setting value while the combo box works in rows, so its row is looked up
    // in the window's own list; a negative result would mean that manual control is not offered.
    const int manual = optionIndexOf(own, sourceId, DevicePage878DGpo::kManualSource);
    ASSERT_GE(manual, 0);
    // Any row but the manual one will do: row 0, or row 1 when manual is itself row 0.
    const int other = manual == 0 ? 1 : 0;
    QComboBox* source = combo(gpo, k878DGpoSources[0]);
    auto* button = qobject_cast<QAbstractButton*>(gpo.item(k878DGpoButtons[0]));

    // Leaving manual first makes the later return to it a real change. The OnCommand call stands
    // in for the user's selection, and the button has to follow before that call returns.
    source->setCurrentIndex(other);
    gpo.OnCommand(k878DGpoSources[0], ControlNotify::SelectionChanged);
    EXPECT_FALSE(button->isEnabled());
    source->setCurrentIndex(manual);
    gpo.OnCommand(k878DGpoSources[0], ControlNotify::SelectionChanged);
    EXPECT_TRUE(button->isEnabled());
    // The button reacts at once, but the setting still has to travel to the device, so the
    // device's copy is polled.
    ASSERT_TRUE(processEventsUntil([&] {
        return simulated->model().systemList->getInt(sourceId) == DevicePage878DGpo::kManualSource;
    }));

    // Manual: the user switches the GPO on.
    button->setChecked(true);
    gpo.OnCommand(k878DGpoButtons[0], ControlNotify::Clicked);
    const int onOff = kOnOffSettings[0];
    ASSERT_TRUE(
        processEventsUntil([&] { return simulated->model().systemList->getInt(onOff) != 0; }));
    EXPECT_EQ(button->text(), QStringLiteral("On"));
    saveScreenshot(window, QStringLiteral("device_878d_gpo"));

    // The device reports another source: the refresh turns the GPO off (locally) and greys
    // its button.
    window.device->systemList->setInt(sourceId, own.getOptionValue(sourceId, other));
    gpo.onSettingChanged(SettingsListType::System, {});
    gpo.updateData(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(own.getInt(onOff), 0);
    EXPECT_FALSE(button->isChecked());
}

TEST_F(DeviceDlg878DTest, FirmwareBelow12OffersTheReducedGpoSources) {
    struct Case {
        FirmwareVersion firmware;
        const wchar_t* name;
        bool reduced;
    };
    const Case cases[] = {{{1, 1, 0}, L"sim-878d-11", true}, {{1, 2, 0}, L"sim-878d-12", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reduced ? "1.1" : "1.2");
        DeviceDlg878D& window = openConnected(c.firmware, c.name);
        const HBSettingsList& own = *window.device->systemList;
        const HBSettingsList& full = *simulated->model().systemList;
        const int id = DevicePage878DGpo::kSourceSettings[0];
        // The simulated device's list serves as the full one: for 1.1 the window's count must be
        // smaller, for 1.2 it must not be.
        EXPECT_EQ(own.getOptionCount(id) < full.getOptionCount(id), c.reduced);
        EXPECT_EQ(combo(*window.gpo, k878DGpoSources[0])->count(), own.getOptionCount(id));
        // Stays last in the pass, since the window and its page are not to be used once closed.
        env.closeAll();
    }
}

}  // namespace
}  // namespace devicewindowtest
