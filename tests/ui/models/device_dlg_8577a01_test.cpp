// DeviceDlg8577A01 against a simulated 8577A-01: with three groups in use rows A to C show and D
// to H hide, the frame ending below row C; a group in mode 6 whose first channel is 9 is
// labelled "SW1-4"; the derived labels as a table.

#include "ui/models/device_dlg_8577a01.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "tests/ui/models/model_window_test_support.h"

namespace devicewindowtest {
namespace {

QString text(DeviceDlg8577A01& window, int id) {
    return qobject_cast<QLineEdit*>(window.item(id))->text();
}

TEST(DeviceDlg8577A01Labels, ModesDeriveTheirLabels) {
    const struct {
        int mode, value;
        const wchar_t* label;
    } cases[] = {{5, 9, L"IFB1-4"}, {6, 9, L"SW1-4"}, {7, 9, L"IFB1-2"},
                 {8, 9, L"SW1-2"},  {0, 9, L""},      {4, 9, L""}};
    for (const auto& c : cases) {
        EXPECT_EQ(EngineGroups::derivedLabel(c.mode, c.value), c.label) << c.mode;
    }
}

class DeviceDlg8577A01Test : public ModelWindowTest<DeviceDlg8577A01> {};

TEST_F(DeviceDlg8577A01Test, ShowsTheGroupsInUse) {
    SimulatedDevice& simulated = env.stack.addDevice(L"sim-8577a01", L"8577A-01");
    HarbrookDevice& model = simulated.model();
    model.getSettingsList(SettingsListType::AudioEngine, {0, 0, 0})->setInt(1, 3);
    HBSettingsList* groupB = model.getSettingsList(SettingsListType::EngineGroup, {0, 1, 0});
    groupB->setInt(0, 6);
    groupB->setInt(1, 9);
    DeviceDlg8577A01& window = openConnected(simulated);
    ASSERT_TRUE(processEventsUntil([&] { return window.groups.groupsInUse() == 3; }));
    ASSERT_TRUE(processEventsUntil(
        [&] { return text(window, k8577Labels[1]) == QStringLiteral("SW1-4"); }));
    EXPECT_EQ(text(window, k8577Letters[2]), QStringLiteral("C"));
    EXPECT_EQ(text(window, k8577Labels[0]), QStringLiteral("Group A"));
    for (int g = 0; g < k8577GroupCount; ++g) {
        EXPECT_EQ(window.item(k8577Letters[g])->isVisible(), g < 3) << g;
        EXPECT_EQ(window.item(k8577Modes[g])->isVisible(), g < 3) << g;
    }
    const QRect box = window.item(k8577GroupBox)->geometry();
    EXPECT_GT(box.bottom(), window.item(k8577Letters[2])->geometry().bottom());
    EXPECT_LT(box.bottom(), window.item(k8577Letters[3])->geometry().bottom());
    saveScreenshot(window, "device_8577a01");
}

}  // namespace
}  // namespace devicewindowtest
