// DeviceDlg613, the window of the announcer's consoles 613, 618, 612 and 615, against
// simulated consoles: the first exchange fills its controls, the user's choices reach the
// device, the sidetone follows the routing mode, older firmware narrows the option lists, and
// the lower boxes shrink to the rows a model has. Screenshots go to the build folder.

#include "ui/models/device_dlg_613.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <map>
#include <set>

#include "models/device_option.h"
#include "models/model_factory.h"
#include "res/dialogs/device_613_dialog.h"
#include "tests/ui/models/flat_window_test_support.h"
#include "ui/framework/tool_tip.h"
#include "ui/models/announcer_console.h"
#include "ui/models/flat_window.h"

namespace devicewindowtest {
namespace {

constexpr int kMainButton = 16;      // button setting behind "Mic On/Off"
constexpr int kRemoteInput1 = 2;     // system setting behind "Remote Control Input 1"
constexpr int kBacklight = 4;        // system setting behind "Button Backlight Intensity"
constexpr int kMinimumLevelOff = 0;  // headphone setting 19: full mute

using DeviceDlg613Test = FlatWindowTest<DeviceDlg613>;

TEST_F(DeviceDlg613Test, EveryModelShowsTheDevicesValues) {
    for (const wchar_t* model : {L"613", L"618", L"612", L"615"}) {
        SCOPED_TRACE(modelText(model));
        addDevice(model);
        simulated->model().headphoneList->setInt(kRoutingSettingId, 1);
        simulated->model().headphoneList->setInt(kMinimumLevelSettingId, kMinimumLevelOff);
        simulated->model().systemList->setInt(0, 2);  // operating mode
        DeviceDlg613& window = env.open<DeviceDlg613>(env.deviceFor(*simulated));
        ASSERT_TRUE(
            processEventsUntil([&] { return combo(window, k613System[0])->currentIndex() == 2; }));
        EXPECT_EQ(combo(window, k613Routing)->currentIndex(), 1);
        EXPECT_TRUE(button(window, k613MinimumLevel[0])->isChecked());
        EXPECT_EQ(button(window, k613GainRadios[0])->text().isEmpty(), false);
        // Only the members beyond the plain 613 explain their routing modes.
        const bool plain = std::wstring_view(model) == L"613";
        EXPECT_EQ(window.item(k613HelpMark)->isHidden(), plain);
        if (!plain) {
            ASSERT_NE(window.helpToolTip, nullptr);
            EXPECT_EQ(window.helpToolTip->tipText(window.item(k613HelpMark)),
                      kRoutingModesHelpText);
        }
        saveScreenshot(window, QStringLiteral("device_613_") + QString::fromWCharArray(model));
        env.closeAll();
    }
}

// The tool tip Qt shows now.
QLabel* shownToolTip() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits("QTipLabel"))
            return qobject_cast<QLabel*>(widget);
    }
    return nullptr;
}

// The rows a label's rich text takes at the label's width: the distinct tops of its lines.
int shownRows(const QLabel& label) {
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setHtml(label.text());
    document.setTextWidth(label.contentsRect().width());
    std::set<int> tops;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const qreal top = document.documentLayout()->blockBoundingRect(block).top();
        const QTextLayout* layout = block.layout();
        for (int line = 0; line < layout->lineCount(); ++line)
            tops.insert(qRound(top + layout->lineAt(line).y()));
    }
    return static_cast<int>(tops.size());
}

// The routing modes' table shows each mode with its three potentiometers on one row.
TEST_F(DeviceDlg613Test, TheRoutingModesTipShowsEachModeOnOneRow) {
    DeviceDlg613& window = openConnected(L"618");
    ASSERT_NE(window.helpToolTip, nullptr);
    ASSERT_TRUE(window.helpToolTip->showTip(window.item(k613HelpMark)));
    QLabel* tip = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (tip = shownToolTip()) != nullptr; }));
    saveScreenshot(*tip, "device_618_routing_modes_tip");
    const int textLines = static_cast<int>(QString::fromWCharArray(kRoutingModesHelpText)
                                               .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                               .size());
    EXPECT_EQ(shownRows(*tip), textLines + 1)
        << "the title, a blank line, the heading and the modes";
    QToolTip::hideText();
}

TEST_F(DeviceDlg613Test, UserChoicesReachTheDeviceAndTheRoutingModeTakesTheSidetone) {
    DeviceDlg613& window = openConnected(L"618");
    choose(window, k613Routing, 3);
    EXPECT_FALSE(window.item(k613Sidetone)->isEnabled());
    ASSERT_TRUE(processEventsUntil(
        [&] { return simulated->model().headphoneList->getInt(kRoutingSettingId) == 3; }));
    choose(window, k613Routing, 2);
    EXPECT_TRUE(window.item(k613Sidetone)->isEnabled());

    click(window, k613MinimumLevel[0]);
    ASSERT_TRUE(processEventsUntil([&] {
        return simulated->model().headphoneList->getInt(kMinimumLevelSettingId) == kMinimumLevelOff;
    }));
}

TEST_F(DeviceDlg613Test, DeviceSideRoutingChangeAlsoTakesTheSidetone) {
    DeviceDlg613& window = openConnected(L"615");
    simulated->model().headphoneList->setInt(kRoutingSettingId, 4);
    simulated->sendSettingChange(SettingsListType::Headphone, {}, kRoutingSettingId);
    ASSERT_TRUE(
        processEventsUntil([&] { return combo(window, k613Routing)->currentIndex() == 4; }));
    EXPECT_FALSE(window.item(k613Sidetone)->isEnabled());
}

TEST_F(DeviceDlg613Test, PlainConsoleKeepsItsSidetoneWhateverTheRouting) {
    DeviceDlg613& window = openConnected(L"613");
    choose(window, k613Routing, 3);
    EXPECT_TRUE(window.item(k613Sidetone)->isEnabled());
}

// What the version and the settings read leave in the device's option lists.
struct FirmwareCase {
    const wchar_t* model;
    FirmwareVersion firmware;
    bool olderMainButton;
    bool olderRemoteInput;  // also when the device lacks the newer remote-input capability
    bool olderBacklight;
    bool capabilitiesRead;
};

TEST_F(DeviceDlg613Test, OlderFirmwareGetsTheOlderOptionLists) {
    const FirmwareCase cases[] = {
        {L"613", {1, 3, 0}, true, false, false, false},
        {L"613", {1, 4, 0}, false, false, false, false},
        {L"618", {1, 1, 0}, true, true, true, false},
        {L"618", {1, 4, 0}, false, true, true, true},
        {L"618", {1, 5, 0}, false, true, false, true},
        {L"612", {2, 1, 0}, false, true, false, true},
    };
    for (const FirmwareCase& c : cases) {
        SCOPED_TRACE(modelText(c.model) + " " + std::to_string(c.firmware.major) + "." +
                     std::to_string(c.firmware.minor));
        DeviceDlg613& window = openConnected(c.model, c.firmware);
        const DevicePtr reference = createDeviceModel(simulated->identity());
        HarbrookDevice& device = *window.device;
        const auto older = [&](const SettingsListPtr& list, const SettingsListPtr& original,
                               int id) {
            return list->getOptionCount(id) != original->getOptionCount(id);
        };
        EXPECT_EQ(older(device.buttonList, reference->buttonList, kMainButton), c.olderMainButton);
        EXPECT_EQ(older(device.systemList, reference->systemList, kRemoteInput1),
                  c.olderRemoteInput);
        EXPECT_EQ(older(device.systemList, reference->systemList, kBacklight), c.olderBacklight);
        EXPECT_EQ((device.options.load() & OptionAskCapabilities) != 0, c.capabilitiesRead);
        // The combo offers what the list offers.
        EXPECT_EQ(combo(window, k613Buttons[0])->count(),
                  device.buttonList->getOptionCount(kMainButton));
        env.closeAll();
    }
}

TEST_F(DeviceDlg613Test, LowerBoxesEndBelowTheLastRowOfTheModel) {
    // The larger row count of the button and system lists: 613 two rows, 612 three buttons
    // but four system rows, 618 four of each (the template's height).
    struct Size {
        int box = 0;
        int window = 0;
    };
    std::map<std::wstring, Size> sizes;
    for (const wchar_t* model : {L"613", L"612", L"618"}) {
        SCOPED_TRACE(modelText(model));
        DeviceDlg613& window = openConnected(model);
        QWidget* buttonBox = window.item(k613ButtonGroup);
        EXPECT_EQ(window.item(k613SystemGroup)->height(), buttonBox->height());
        const int rows = std::max(window.device->getSettingCount(SettingsListType::Buttons, {}),
                                  window.device->getSettingCount(SettingsListType::System, {}));
        const QWidget* lastRow = window.item(k613Buttons[rows - 1]);
        EXPECT_GT(buttonBox->geometry().bottom(), lastRow->geometry().bottom());
        EXPECT_LE(buttonBox->mapTo(&window, QPoint(0, buttonBox->height())).y(), window.height());
        sizes[model] = {buttonBox->height(), window.height()};
        env.closeAll();
    }
    EXPECT_LT(sizes[L"613"].box, sizes[L"618"].box);
    EXPECT_LT(sizes[L"613"].window, sizes[L"618"].window);
    EXPECT_EQ(sizes[L"612"].box, sizes[L"618"].box);
    EXPECT_EQ(sizes[L"612"].window, sizes[L"618"].window);
}

}  // namespace
}  // namespace devicewindowtest
