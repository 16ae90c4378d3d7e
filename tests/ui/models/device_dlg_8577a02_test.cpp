// The audio-engine sheet window DeviceDlg8577A02 on an 8577A-02: one page per engine with its
// own group letters, the rows of the groups in use, the labels of IFB and switch groups, and a
// change of one engine never reaching the other engine's page. The stand-in ConMon service
// refuses the whole configuration of two engines (too large for one packet), so the window is
// opened on the device's own lists and their changes are handed to it as the drain of its
// setting events does. Screenshots of both pages go to the build folder.

#include "ui/models/device_dlg_8577a02.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "models/catalog.h"
#include "tests/ui/models/sheet_window_test_support.h"
#include "ui/models/device_window_factory.h"

namespace devicewindowtest {
namespace {

QString text(const PropertyPage& page, int id) {
    return qobject_cast<QLineEdit*>(page.item(id))->text();
}

class DeviceDlg8577A02Test : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    HBSettingsList& engineList(HarbrookDevice& device, int engine) {
        return *device.getSettingsList(SettingsListType::AudioEngine, {engine, 0, 0});
    }
    HBSettingsList& groupList(HarbrookDevice& device, int engine, int group) {
        return *device.getSettingsList(SettingsListType::EngineGroup, {engine, group, 0});
    }

    DeviceWindowStack env;
    SimulatedDevice* simulated = nullptr;
};

TEST_F(DeviceDlg8577A02Test, EachEnginePageShowsItsGroupsInUseWithTheirLabels) {
    ASSERT_NE(deviceWindowClass(findCatalogIndex(L"8577A-02")).make, nullptr);
    simulated = &env.stack.addDevice(L"sim-8577a02", L"8577A-02", {2, 1, 0});
    HarbrookDevice& device = env.deviceFor(*simulated);
    engineList(device, 0).setInt(1, 3);
    engineList(device, 1).setInt(1, 5);
    groupList(device, 0, 1).setInt(0, 6);
    groupList(device, 0, 1).setInt(1, 16);
    groupList(device, 1, 0).setInt(0, 7);
    groupList(device, 1, 0).setInt(1, 16);
    DeviceDlg8577A02& window = env.open<DeviceDlg8577A02>(device);
    processPendingEvents();
    ASSERT_EQ(window.sheet().pageCount(), 2);
    EXPECT_EQ(window.sheet().tabText(0), QStringLiteral("Audio Engine 1"));
    EXPECT_EQ(window.sheet().tabText(1), QStringLiteral("Audio Engine 2"));
    EXPECT_EQ(text(*window.engine1, k8577Labels[1]), QStringLiteral("SW1-8"));
    EXPECT_EQ(text(*window.engine2, k8577Labels[0]), QStringLiteral("IFB1-4"));
    EXPECT_EQ(text(*window.engine1, k8577Labels[0]), QStringLiteral("Group A"));
    const struct {
        const DevicePage8577A02Engine* page;
        int shown;
        const char* letters;
    } pages[] = {{window.engine1, 3, "ABCDEFGH"}, {window.engine2, 5, "JKLMNPQR"}};
    for (const auto& p : pages) {
        for (int g = 0; g < k8577GroupCount; ++g) {
            SCOPED_TRACE(testing::Message() << p.letters << " group " << g);
            EXPECT_EQ(text(*p.page, k8577Letters[g]), QString(QChar(p.letters[g])));
            EXPECT_EQ(p.page->item(k8577Letters[g])->isVisibleTo(p.page), g < p.shown);
            EXPECT_EQ(p.page->item(k8577Labels[g])->isVisibleTo(p.page), g < p.shown);
            EXPECT_EQ(p.page->item(k8577Modes[g])->isVisibleTo(p.page), g < p.shown);
        }
    }
    saveScreenshot(window, QStringLiteral("device_8577a02_engine1"));
    window.sheet().setActivePage(1);
    processPendingEvents();
    saveScreenshot(window, QStringLiteral("device_8577a02_engine2"));
}

TEST_F(DeviceDlg8577A02Test, AChangeOfTheSecondEngineNeverTouchesTheFirstEnginesPage) {
    simulated = &env.stack.addDevice(L"sim-8577a02", L"8577A-02", {2, 1, 0});
    HarbrookDevice& device = env.deviceFor(*simulated);
    DeviceDlg8577A02& window = env.open<DeviceDlg8577A02>(device);
    processPendingEvents();
    ASSERT_EQ(text(*window.engine1, k8577Labels[2]), QStringLiteral("Group C"));
    // Both engines' lists change; only the second engine's change is announced.
    groupList(device, 0, 2).setText(2, L"Local");
    engineList(device, 0).setInt(1, 2);
    groupList(device, 1, 2).setText(2, L"Remote");
    engineList(device, 1).setInt(1, 2);
    window.onCategoryChanged(SettingsListType::EngineGroup, {1, 2, 0});
    window.onCategoryChanged(SettingsListType::AudioEngine, {1, 0, 0});
    processPendingEvents();
    EXPECT_TRUE(processEventsUntil(
        [&] { return text(*window.engine2, k8577Labels[2]) == QStringLiteral("Remote"); }));
    EXPECT_FALSE(window.engine2->item(k8577Letters[2])->isVisibleTo(window.engine2));
    EXPECT_EQ(text(*window.engine1, k8577Labels[2]), QStringLiteral("Group C"));
    EXPECT_TRUE(window.engine1->item(k8577Letters[2])->isVisibleTo(window.engine1));
}

}  // namespace
}  // namespace devicewindowtest
