// DeviceDlg863x against stand-in HTTP-API consoles: each model's window shows the device's
// gain, phantom power and addresses; the device's own change reaches the strip; the limiter
// click and a gain step are written to the device; the "Open" buttons open the primary and
// management addresses, and nothing for an empty management address; the slider's scale labels
// follow its range.

#include "ui/models/device_dlg_863x.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>

#include "res/dialogs/device_863x_dialog.h"
#include "tests/ui/models/http_api_window_test_support.h"
#include "ui/framework/shell.h"

namespace devicewindowtest {
namespace {

constexpr char kGainKey[] = "_oem_custom_tree.mic.gain";

QString textOf(DeviceDlg863x& window, int id) {
    return qobject_cast<QLineEdit*>(window.item(id))->text();
}

// Looks through the whole list for one exact "path=value" string, so other writes before or after
// it do not matter.
bool wrote(const HttpApiDevice& device, const std::string& write) {
    const std::vector<std::string> writes = device.writes();
    return std::find(writes.begin(), writes.end(), write) != writes.end();
}

class DeviceDlg863xTest : public HttpApiWindowTest<DeviceDlg863x> {
protected:
    // Every URL the window asked the desktop to open.
    std::vector<std::wstring> opened;
    // Runs as a member initializer, so the hook is in place before a test body opens a window. The
    // lambda captures this fixture and fills opened, which is declared first and therefore already
    // constructed.
    OpenUrlHook previousHook = setOpenUrlHook([this](const std::wstring& url) {
        opened.push_back(url);
        return true;
    });
    // The hook must not outlive the fixture it captured, so the one it replaced goes back here.
    void TearDown() override { setOpenUrlHook(previousHook); }
};

TEST_F(DeviceDlg863xTest, EachModelShowsTheDevicesValuesAndAddresses) {
    struct Case {
        const char* model;
        const char* host;
        int gain;
    };
    for (const Case& c : {Case{"8637", "hb8637-1", 44}, Case{"8638", "hb8638-1", 27},
                          Case{"8635", "hb8635-1", 65}}) {
        SCOPED_TRACE(c.model);
        HttpApiDevice& console = http.addDevice(std::string("Console ") + c.model, c.host, c.model);
        console.setValue(kGainKey, std::to_string(c.gain));
        console.setValue("_oem_custom_tree.mic.p48", "true");
        DeviceDlg863x* window = openConnected(c.host);
        ASSERT_NE(window, nullptr);
        const QString gain = QString::number(c.gain) + QStringLiteral(" dB");
        // Only the gain is waited for, 44 giving "44 dB" for the 8637; the phantom and address
        // checks run straight after and rely on those values being shown by then.
        ASSERT_TRUE(processEventsUntil([&] { return textOf(*window, k863xGainText) == gain; }));
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(window->item(k863xPhantom))->isChecked());
        EXPECT_EQ(textOf(*window, k863xAddresses[0]), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(textOf(*window, k863xAddresses[1]), QStringLiteral("10.1.1.9"));
        saveScreenshot(*window, QStringLiteral("device_%1").arg(QLatin1String(c.model)));
        // The scale labels follow the slider's range.
        window->strip.gainSlider.setRange(10, 50);
        // Mark 0 takes the maximum and mark 1 the minimum. No events are processed in between, so
        // the labels have to change within the setRange call.
        EXPECT_EQ(window->itemText(k863xSliderMarks[0]), L"50");
        EXPECT_EQ(window->itemText(k863xSliderMarks[1]), L"10");
    }
}

TEST_F(DeviceDlg863xTest, FollowsTheDeviceAndWritesTheUsersChanges) {
    HttpApiDevice& console = http.addDevice("Console 8637", "hb8637-1", "8637");
    console.setValue(kGainKey, "40");
    console.setValue("_oem_custom_tree.mic.lim", "false");
    DeviceDlg863x* window = openConnected("hb8637-1");
    ASSERT_NE(window, nullptr);
    // Seeing 40 first proves that the 52 below arrives as a change in an open window, not with the
    // first read.
    ASSERT_TRUE(processEventsUntil([&] { return textOf(*window, k863xGainText) == "40 dB"; }));

    console.setValue(kGainKey, "52");
    ASSERT_TRUE(processEventsUntil([&] { return textOf(*window, k863xGainText) == "52 dB"; }));

    auto* limiter = qobject_cast<QAbstractButton*>(window->item(k863xLimiter));
    // In Qt, setChecked emits no click, so the command is delivered by hand, with the button
    // already in the state a real click would leave.
    limiter->setChecked(true);
    window->OnCommand(k863xLimiter, ControlNotify::Clicked);
    EXPECT_TRUE(
        processEventsUntil([&] { return wrote(console, "_oem_custom_tree.mic.lim=true"); }));
    window->OnCommand(k863xGainUp, ControlNotify::Clicked);
    // One step up from the console's own 52, not from the 40 it started with, gives 53.
    EXPECT_TRUE(processEventsUntil([&] { return wrote(console, "_oem_custom_tree.mic.gain=53"); }));
}

TEST_F(DeviceDlg863xTest, OpenButtonsOpenTheAddressesAndNothingForAnEmptyOne) {
    HttpApiDevice& console = http.addDevice("Console 8638", "hb8638-1", "8638");
    http.addDevice("Console 8635", "hb8635-1", "8635", "2.3", "");
    DeviceDlg863x* window = openConnected("hb8638-1");
    DeviceDlg863x* unmanaged = openConnected("hb8635-1");
    ASSERT_TRUE(window != nullptr && unmanaged != nullptr);
    // An empty management field looks the same before and after the data arrives; waiting for the
    // primary address gives the emptiness check its meaning.
    ASSERT_TRUE(processEventsUntil(
        [&] { return textOf(*unmanaged, k863xAddresses[0]) == QStringLiteral("127.0.0.1"); }));
    EXPECT_TRUE(textOf(*unmanaged, k863xAddresses[1]).isEmpty());

    // Both windows report to the same list, so the unmanaged one is clicked first, while an empty
    // list can still show that it opened nothing.
    unmanaged->OnCommand(k863xOpenManagement, ControlNotify::Clicked);
    EXPECT_TRUE(opened.empty());
    window->OnCommand(k863xOpenPrimary, ControlNotify::Clicked);
    window->OnCommand(k863xOpenManagement, ControlNotify::Clicked);
    // The primary URL carries the console's port, the management URL none. Comparing whole vectors
    // also checks the order and rules out extra entries.
    const std::vector<std::wstring> expected{
        L"http://127.0.0.1:" + std::to_wstring(console.port()) + L"/", L"http://10.1.1.9/"};
    EXPECT_EQ(opened, expected);
}

}  // namespace
}  // namespace devicewindowtest
