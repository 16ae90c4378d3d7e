// The main dialog on its own (no worker): the close protocol and Enter, the toolbar, demo mode
// and the filters, identify, and the window placement in the INI file.

#include "app/main_dialog.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "app/about_dialog.h"
#include "app/device_info_page.h"
#include "app_test_support.h"
#include "comm/dante_api.h"
#include "comm/vendor_message_ids.h"
#include "files/ini_file.h"
#include "models/catalog.h"
#include "res/dialogs/main_dialog_template.h"
#include "tests/ui/framework/browser_probe.h"
#include "tests/ui/framework/screenshot.h"
#include "ui/framework/shell.h"

namespace {

class MainDialogTest : public ::testing::Test {
protected:
    // The program's mode the dialogs write (static: the tests wait for it without a capture).
    static inline std::atomic<AppMode> g_appMode{AppMode::Normal};

    void SetUp() override { g_appMode = AppMode::Normal; }
    void TearDown() override {
        CHarbrookControllerDlg::setToolBarControlMaker({});
        g_appMode = AppMode::Normal;
    }

    // A modeless main dialog, shown; its mode is the fixture's.
    CHarbrookControllerDlg& open(AppServices services = {}) {
        services.appMode = &g_appMode;
        dialog_ = new CHarbrookControllerDlg(std::move(services), ini);
        EXPECT_TRUE(dialog_->create());
        dialog_->show();
        return *dialog_;
    }
    // Ends the dialog; its last save has ended when this returns.
    void close() {
        if (dialog_ != nullptr) dialog_->destroyWindow();
        dialog_ = nullptr;
        QApplication::processEvents();
        EXPECT_TRUE(programSavesEnded());
    }
    ~MainDialogTest() override { close(); }

    DataFolder folder;
    IniFile ini{L"Velmora.ini"};
    CHarbrookControllerDlg* dialog_ = nullptr;
};

TEST_F(MainDialogTest, EnterDoesNotEndTheDialog) {
    CHarbrookControllerDlg& dialog = open();
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(dialog.filterEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.closeRequested());
}

TEST_F(MainDialogTest, EscapeEndsTheDialogOnTheNextIdleTick) {
    CHarbrookControllerDlg& dialog = open();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.closeRequested());
    EXPECT_TRUE(dialog.isVisible());  // only timer 1 ends it
    EXPECT_TRUE(waitUntil([&] { return !dialog.isVisible(); }, std::chrono::seconds(20)));
}

TEST_F(MainDialogTest, ClosingWaitsForQueuedRequests) {
    DanteServices services(testServices(unusedPort()));  // not started: nothing is sent
    DeviceRequest request;
    request.kind = IdentifyDeviceId;
    request.identity.deviceName = L"stage-left";
    request.identity.modelNumber = L"614";
    ASSERT_TRUE(services.api().queueRequest(request));
    CHarbrookControllerDlg& dialog = open(appServices(&services));
    dialog.OnCancel();
    // A tick of timer 1 comes and goes; the close deadline (3 s) is well ahead.
    QTest::qWait(1500);
    EXPECT_TRUE(dialog.isVisible());
    services.api().clearRequests();
    EXPECT_TRUE(waitUntil([&] { return !dialog.isVisible(); }, std::chrono::seconds(20)));
}

// Once the close is asked for, the window says that it is closing, and its commands open
// nothing and send nothing until it has ended.
TEST_F(MainDialogTest, WhileClosingTheWindowSaysSoAndOpensNothing) {
    DanteServices services(testServices(unusedPort()));  // not started: nothing is sent
    CHarbrookControllerDlg& dialog = open(appServices(&services));
    const LateUser user(&dialog, std::chrono::milliseconds(200));
    // A request in the queue keeps the window closing meanwhile.
    DeviceRequest request;
    request.kind = IdentifyDeviceId;
    request.identity.deviceName = L"stage-left";
    ASSERT_TRUE(services.api().queueRequest(request));
    dialog.OnCancel();
    EXPECT_NE(dialog.deviceInfoPage().statusText().find(L"closing"), std::wstring::npos)
        << "status line: "
        << QString::fromStdWString(dialog.deviceInfoPage().statusText()).toStdString();
    saveScreenshot(dialog, "main_dialog_closing");
    for (const int command : {kCmdAbout, kCmdDdmUserLogin, kCmdDanteInterfaces,
                              kCmdAppLoadConfiguration, kCmdGlobalMicKill}) {
        SCOPED_TRACE(command);
        dialog.bars().trigger(command);
    }
    EXPECT_TRUE(user.opened.empty()) << QString::fromStdWString(user.opened.front()).toStdString();
    EXPECT_EQ(services.api().requestQueue.size(), 1u);
    services.api().clearRequests();
    EXPECT_TRUE(waitUntil([&] { return !dialog.isVisible(); }, std::chrono::seconds(20)));
}

// Choosing the mode in force keeps its mark (a menu item toggles itself when chosen).
TEST_F(MainDialogTest, ChoosingTheModeInForceKeepsItsMark) {
    CHarbrookControllerDlg& dialog = open();
    struct Case {
        int command;
        bool demo;  // the mode in force, checked afterwards
    };
    for (const Case c :
         {Case{kCmdNormalMode, false}, Case{kCmdDemoMode, true}, Case{kCmdDemoMode, true}}) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(dialog.bars().trigger(c.command));
        EXPECT_EQ(dialog.bars().isCommandChecked(kCmdDemoMode), c.demo);
        EXPECT_EQ(dialog.bars().isCommandChecked(kCmdNormalMode), !c.demo);
    }
}

TEST_F(MainDialogTest, AToolbarControlThatCannotBeMadeLeavesTheTimerRunning) {
    CHarbrookControllerDlg::setToolBarControlMaker([](int id, QWidget* parent) -> QWidget* {
        if (id == kFilterEdit) return nullptr;
        return new QLabel(parent);
    });
    CHarbrookControllerDlg& dialog = open();
    EXPECT_EQ(dialog.filterEdit(), nullptr);
    EXPECT_TRUE(dialog.hasTimer(CHarbrookControllerDlg::kHousekeepingTimer));
    dialog.OnCancel();
    EXPECT_TRUE(waitUntil([&] { return !dialog.isVisible(); }, std::chrono::seconds(20)));
}

// Online Help opens its page in the browser; where no browser starts, a box gives the address.
TEST_F(MainDialogTest, OnlineHelpWithoutABrowserShowsTheAddress) {
    CHarbrookControllerDlg& dialog = open();
    expectAddressBoxOnlyWithoutBrowser([&] { EXPECT_TRUE(dialog.bars().trigger(kCmdOnlineHelp)); },
                                       L"Online Help");
}

TEST_F(MainDialogTest, DemoModeListsTheDemoDevicesAndFilters) {
    CHarbrookControllerDlg& dialog = open();
    DeviceInfoPage& page = dialog.deviceInfoPage();
    ASSERT_TRUE(dialog.bars().trigger(kCmdDemoMode));
    EXPECT_EQ(g_appMode.load(), AppMode::Demo);
    EXPECT_TRUE(dialog.bars().isCommandChecked(kCmdDemoMode));
    EXPECT_FALSE(dialog.bars().isCommandEnabled(kCmdAppLoadConfiguration));
    EXPECT_EQ(page.fullList().size(), 62u);
    EXPECT_EQ(page.list().rowCount(), 62);
    EXPECT_EQ(page.list().text(0, 1), L"VA-R614-UDIR");
    EXPECT_EQ(page.list().text(0, 2), L"Model 614 Interpreter's Console");
    saveScreenshot(dialog, "main_dialog_demo");

    QTest::keyClicks(dialog.filterEdit(), QStringLiteral("r614"));
    ASSERT_EQ(page.list().rowCount(), 1);
    EXPECT_EQ(page.list().text(0, 1), L"VA-R614-UDIR");
    dialog.filterEdit()->clear();
    QTest::keyClicks(dialog.filterEdit(), QStringLiteral("x"));
    QTest::keyClick(dialog.filterEdit(), Qt::Key_Backspace);
    EXPECT_EQ(page.list().rowCount(), 62);

    ASSERT_TRUE(dialog.bars().trigger(kCmdShowSt2110Devices));
    EXPECT_TRUE(dialog.bars().isCommandChecked(kCmdShowSt2110Devices));
    EXPECT_FALSE(dialog.bars().isCommandChecked(kCmdShowAllDevices));
    ASSERT_GT(page.list().rowCount(), 0);
    EXPECT_LT(page.list().rowCount(), 62);
    for (const DeviceIdentity& row : page.shownList())
        EXPECT_TRUE(isHttpApiModel(row.modelNumber));

    // Back to normal mode: the list empties at once, normal mode follows on an idle tick.
    ASSERT_TRUE(dialog.bars().trigger(kCmdNormalMode));
    EXPECT_EQ(g_appMode.load(), AppMode::LeavingDemo);
    EXPECT_EQ(page.list().rowCount(), 0);
    EXPECT_FALSE(dialog.bars().trigger(kCmdDemoMode) && g_appMode.load() == AppMode::Demo);
    EXPECT_TRUE(
        waitUntil([] { return g_appMode.load() == AppMode::Normal; }, std::chrono::seconds(20)));
    EXPECT_TRUE(dialog.bars().isCommandEnabled(kCmdAppLoadConfiguration));
}

TEST_F(MainDialogTest, BrowseRowsAreListedAndAClickInTheIdColumnIdentifies) {
    DanteServices services(testServices(unusedPort()));
    AppServices app = appServices(&services, nullptr, [] {
        BrowseDeviceInfo listed{"stage-left", "stage-left", 4, "Harbrook", "_0000000000000614"};
        BrowseDeviceInfo other{"stranger", "stranger", 4, "Elsewhere", "_0000000000000614"};
        return std::vector<BrowseDeviceInfo>{listed, other};
    });
    CHarbrookControllerDlg& dialog = open(app);
    DeviceInfoPage& page = dialog.deviceInfoPage();
    page.refreshDeviceList();
    ASSERT_EQ(page.list().rowCount(), 1);
    EXPECT_EQ(page.list().text(0, 1), L"stage-left");

    QTreeWidget* list = page.list().widget();
    const QRect idCell = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, idCell.center());
    std::optional<DeviceRequest> sent = services.api().requestQueue.pop();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->kind, IdentifyDeviceId);
    EXPECT_EQ(sent->identity.deviceName, L"stage-left");
    EXPECT_EQ(page.list().selectedRow(), -1);

    const QRect nameCell = list->visualRect(list->model()->index(0, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, nameCell.center());
    EXPECT_TRUE(services.api().requestQueue.empty());
}

TEST_F(MainDialogTest, ARefreshThatChangesNothingKeepsTheSelection) {
    std::vector<BrowseDeviceInfo> rows = {{"stage-left", "stage-left", 4, "Harbrook", "614"},
                                          {"stage-right", "stage-right", 4, "Harbrook", "611"}};
    CHarbrookControllerDlg& dialog = open(appServices(nullptr, nullptr, [&rows] { return rows; }));
    DeviceInfoPage& page = dialog.deviceInfoPage();
    page.refreshDeviceList();
    page.list().select(1);
    page.refreshDeviceList();
    EXPECT_EQ(page.list().selectedRow(), 1);
    rows[0].name = "stage-centre";
    page.refreshDeviceList();
    ASSERT_EQ(page.list().rowCount(), 2);
    EXPECT_EQ(page.list().text(0, 1), L"stage-centre");
    page.clearList();  // a domain switch empties the rows: the next refresh fills them again
    page.refreshDeviceList();
    EXPECT_EQ(page.list().rowCount(), 2);
}

TEST_F(MainDialogTest, WindowPlacementRoundTrip) {
    {
        CHarbrookControllerDlg& dialog = open();
        dialog.setGeometry(120, 90, 700, 420);
        QApplication::processEvents();
        close();
    }
    EXPECT_EQ(ini.getValue(L"window", L"showCmd"), L"1");
    EXPECT_EQ(ini.getValue(L"size", L"width"), L"700");
    EXPECT_EQ(ini.getValue(L"size", L"posX"), L"120");
    EXPECT_TRUE(std::filesystem::exists(folder.iniPath()));

    IniFile reread(L"Velmora.ini");
    reread.load();
    CHarbrookControllerDlg second({}, reread);
    ASSERT_TRUE(second.create());
    EXPECT_EQ(second.geometry(), QRect(120, 90, 700, 420));
    second.destroyWindow();
}

TEST_F(MainDialogTest, PlacementNeedsBothSectionsAndRoom) {
    ini.addSection(L"window");
    ini.setValue(L"window", L"showCmd", L"1");
    ini.setValue(L"window", L"posLeft", L"300");
    ini.setValue(L"window", L"posTop", L"300");
    ini.setValue(L"window", L"posRight", L"1000");
    ini.setValue(L"window", L"posBottom", L"900");
    CHarbrookControllerDlg& first = open();
    EXPECT_NE(first.geometry().topLeft(), QPoint(300, 300));  // no "size" section
    close();

    IniFile damaged(L"Velmora.ini");
    damaged.parse(
        "[window]\nshowCmd=1\nposLeft=5\nposTop=5\nposRight=6\nposBottom=x\n[size]\nwidth=\n");
    CHarbrookControllerDlg second({}, damaged);
    ASSERT_TRUE(second.create());
    EXPECT_GT(second.width(), 100);
    EXPECT_GT(second.height(), 100);
    second.destroyWindow();
}

}  // namespace

namespace {

TEST(AboutBox, ShowsTheVersionAndTheLink) {
    auto* about = new CAboutDlg(L"Version 0.01.00 (64-bit)", L"2026");
    ASSERT_TRUE(about->create());
    about->show();
    EXPECT_EQ(about->itemText(kAboutVersion), L"Version 0.01.00 (64-bit)");
    EXPECT_EQ(about->itemText(kAboutYears), L"2026");
    // The years stand one space behind "Copyright", not in a column of their own.
    QWidget* label = about->item(kAboutYearsLabel);
    const QFontMetrics metrics(label->font());
    const int gap = about->item(kAboutYears)->x() -
                    (label->x() + metrics.horizontalAdvance(QStringLiteral("Copyright")));
    EXPECT_GE(gap, 1);
    EXPECT_LE(gap, 2 * metrics.horizontalAdvance(QLatin1Char(' ')));
    saveScreenshot(*about, "about_box");
    about->destroyWindow();
}

// The link opens the web site; where no browser starts, a box gives the address.
TEST(AboutBox, TheLinkWithoutABrowserShowsTheAddress) {
    CAboutDlg about(L"Version 0.01.00 (64-bit)", L"2026");
    ASSERT_TRUE(about.create());
    auto* link = qobject_cast<QLabel*>(about.item(kAboutLink));
    ASSERT_NE(link, nullptr);
    expectAddressBoxOnlyWithoutBrowser(
        [&] { Q_EMIT link->linkActivated(QStringLiteral("https://www.harbrook.example/")); },
        L"About Velmora");
    about.destroyWindow();
}

}  // namespace
