// The sheet, page and scroll variants of the device window: a sheet of three pages activates
// them last to first and sizes itself around the first; the pages' answers decide the version
// and settings-read steps unless one asks for the window's rule; events reach every page in
// order; the scrolling child's steps and bounds.

#include <gtest/gtest.h>

#include <QLabel>
#include <string>
#include <vector>

#include "comm/dante_api.h"
#include "models/model_factory.h"
#include "res/dialogs/example_dialogs.h"
#include "tests/ui/framework/gui_test_support.h"
#include "tests/ui/framework/screenshot.h"
#include "ui/devicebase/device_base_scroll_dlg.h"
#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace devicewindowtest {
namespace {

// Checks the window variants at three levels: decision and scroll rules called as plain functions,
// a sheet built from logging pages, and a scrolling child inside a real parent widget. The pages
// write into one log owned by the fixture, so the order in which the sheet calls them reads as a
// single sequence. No device answers here; requests are read from the queue of the fixture's api,
// which g_danteApi must point to while the window lives. Templates have to be registered before a
// window that uses them is created.
constexpr int kThirdPage = 9610;
constexpr int kWideChild = 9611;
constexpr int kWideChildLabel = 9612;
constexpr int kSheetTemplate = 9613;  // a sheet window's own template: no controls

// Runs before each sheet test and again in the scroll test, so registering the same templates
// repeatedly has to be harmless. The tables are static and stay valid after the call returns.
void registerVariantTemplates() {
    registerExampleDialogs();
    static constexpr ControlTemplate kPage[] = {
        {ControlKind::Label, IDC_STATIC, L"Third", 7, 7, 60, 8, ControlStyle::None},
    };
    // One control far to the right, whose x position shows the scroll test whether the contents
    // moved.
    static constexpr ControlTemplate kWide[] = {
        {ControlKind::Label, kWideChildLabel, L"Right edge", 600, 7, 60, 8, ControlStyle::None},
    };
    static constexpr DialogTemplate kTemplates[] = {
        {kSheetTemplate, L"Sheet", 20, 20, {}},
        {kThirdPage, L"Third", 120, 60, kPage},
        {kWideChild, L"", 700, 30, kWide},
    };
    for (const DialogTemplate& t : kTemplates) {
        registerDialogTemplate(t);
    }
}

// A page that logs what reaches it and answers with fixed flags.
class LoggingPage : public DeviceBasePage {
public:
    LoggingPage(int templateId, std::string name, std::vector<std::string>& log)
        : DeviceBasePage(templateId), name_(std::move(name)), log_(log) {}

    // Logs before calling the base class, so an activation is recorded ahead of anything the base
    // does in response.
    bool OnSetActive() override {
        log_.push_back("active " + name_);
        return DeviceBasePage::OnSetActive();
    }
    PageAnswer versionFlags() override { return version; }
    PageAnswer settingsReadFlags() override { return settingsRead; }
    void onSettingChanged(SettingsListType category, const SettingsKey&) override {
        log_.push_back("changed " + name_ + " " + std::to_string(static_cast<int>(category)));
    }
    void afterSettingChanged() override { log_.push_back("after " + name_); }

    // Public so that a test can set each page's answer. With NoOpinion from every page, the
    // window's own rule applies.
    PageAnswer version = PageAnswer::NoOpinion;
    PageAnswer settingsRead = PageAnswer::NoOpinion;

private:
    std::string name_;
    // A reference to the fixture's log, which must outlive the page; TearDown destroys the window
    // while the log still exists.
    std::vector<std::string>& log_;
};

class SheetWindow : public DeviceBaseSheetDlg {
public:
    explicit SheetWindow(std::vector<std::string>& log)
        : DeviceBaseSheetDlg(kSheetTemplate, nullptr) {
        const std::pair<int, const char*> pages[] = {
            {kExamplePageGeneral, "1"}, {kExamplePageLevels, "2"}, {kThirdPage, "3"}};
        for (const auto& [templateId, name] : pages) {
            auto* page = new LoggingPage(templateId, name, log);
            // The this-> is needed because the local array of the same name hides the member.
            this->pages.push_back(page);
            addPage(page);
        }
    }
    std::vector<LoggingPage*> pages;
};

class DeviceVariantsTest : public testing::Test {
protected:
    void SetUp() override {
        registerVariantTemplates();
        // Set before the window exists, since its requests go through this global pointer.
        g_danteApi = &api;
        device =
            createDeviceModel({L"Harbrook", L"sheet-611", L"sheet-611", L"611", L"", false, true});
        device->protocolSupported = true;
        window = new SheetWindow(log);
        // The device is assigned before create(), which each test calls itself.
        window->device = device.get();
    }
    void TearDown() override {
        // The order matters: the window goes first, then its queued events are served, and only
        // then is the global pointer cleared. The api, the device and the log are members and
        // outlast all three steps.
        window->destroyWindow();
        processPendingEvents();
        g_danteApi = nullptr;
    }

    DanteAPI api;
    DevicePtr device;
    std::vector<std::string> log;
    SheetWindow* window = nullptr;
};

TEST_F(DeviceVariantsTest, SheetActivatesItsPagesLastToFirstAndFitsTheFirst) {
    ASSERT_TRUE(window->create());
    // Page 1 is activated twice, once ahead of the walk 3, 2, 1 and once at its end, so
    // OnSetActive has to bear being repeated. Ending on page 1 is what leaves index 0 active.
    EXPECT_EQ(log, (std::vector<std::string>{"active 1", "active 3", "active 2", "active 1"}));
    EXPECT_EQ(window->sheet().activeIndex(), 0);
    EXPECT_EQ(window->pageCount(), 3);
    window->show();
    processPendingEvents();
    const QWidget* first = window->pages[0];
    const QPoint at = first->mapTo(window->clientWidget(), QPoint(0, 0));
    // The gap to the right of the page must equal the gap to its left, within a pixel. A page 300
    // wide at x 10 needs a client width of about 320, as 320 - (10 + 300) = 10. The next check
    // rules out two gaps of zero.
    EXPECT_NEAR(window->clientWidget()->width() - (at.x() + first->width()), at.x(), 1);
    EXPECT_GT(at.x(), 0);
    saveScreenshot(*window, "device_sheet_window");
    EXPECT_EQ(window->pages[2]->parentDlg(), window);
}

TEST_F(DeviceVariantsTest, PagesDecideUnlessOneAsksForTheWindowsRule) {
    using enum PageAnswer;
    struct Case {
        std::vector<PageAnswer> answers;
        bool pagesDecide;
    };
    // The pages decide when at least one gives an answer and none says WindowRule. In the fourth
    // case ReadsStarted alone would decide, but the WindowRule beside it hands the step back to
    // the window.
    const Case cases[] = {
        {{NoOpinion, NoOpinion, NoOpinion}, false},  {{ReadsStarted, NoOpinion, NoOpinion}, true},
        {{Done, NoOpinion, NoOpinion}, true},        {{ReadsStarted, WindowRule, NoOpinion}, false},
        {{WindowRule, NoOpinion, NoOpinion}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceBaseSheetDlg::pagesDecide(c.answers), c.pagesDecide);
    }
    ASSERT_TRUE(window->create());
    // Drops whatever creating the window queued, so the checks below see only what onVersionInfo
    // asks for.
    api.requestQueue.clear();
    // A page that started its own reads: the window starts none.
    window->pages[1]->version = ReadsStarted;
    EXPECT_TRUE(window->onVersionInfo());
    EXPECT_TRUE(api.requestQueue.clear().empty());
    // Another page asks for the window's rule: the 611 asks for device-information item 5.
    window->pages[2]->version = WindowRule;
    // The second page still answers ReadsStarted, so this is the table's mixed case run through a
    // real window.
    EXPECT_TRUE(window->onVersionInfo());
    // clear() returns the requests it removes, so one call both reads and empties the queue.
    const std::vector<DeviceRequest> requests = api.requestQueue.clear();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].data, (std::vector<std::uint8_t>{1, 5}));
}

TEST_F(DeviceVariantsTest, EventsReachEveryPageThenEveryPagesAfterStep) {
    ASSERT_TRUE(window->create());
    log.clear();
    window->onSettingChanged(SettingsListType::System, {});
    // No page's after step runs until all pages have seen the change, so that step may rely on the
    // other pages being up to date. The 5 is the numeric value of SettingsListType::System.
    EXPECT_EQ(log, (std::vector<std::string>{"changed 1 5", "changed 2 5", "changed 3 5", "after 1",
                                             "after 2", "after 3"}));
}

TEST(ScrollArithmeticTest, StepsAndBounds) {
    // 1000 pixels shown 400 wide: max 600.
    EXPECT_EQ(scrolling::lineStep(600), 30);
    EXPECT_EQ(scrolling::pageStep(600), 60);
    struct Case {
        int position, max, code, expected;
    };
    // The results fit a line of a twentieth of the maximum and a page of a tenth, neither below 5:
    // at 60 a line would be 3 and becomes 5, and at 40 a page would be 4 and becomes 5. Positions
    // stay within 0 and the maximum, so 590 + 30 stops at 600 and 20 - 30 stops at 0.
    const Case cases[] = {
        {0, 600, ScrollCode::LineDown, 30},    {0, 600, ScrollCode::PageDown, 60},
        {590, 600, ScrollCode::LineDown, 600}, {600, 600, ScrollCode::PageDown, 600},
        {20, 600, ScrollCode::LineUp, 0},      {0, 600, ScrollCode::PageUp, 0},
        {0, 600, ScrollCode::ThumbTrack, 250}, {0, 600, ScrollCode::ThumbPosition, 250},
        {100, 600, ScrollCode::Top, 100},  // codes above 5 change nothing
        {0, 60, ScrollCode::LineDown, 5},      {0, 60, ScrollCode::PageDown, 6},
        {0, 40, ScrollCode::PageDown, 5},
    };
    for (const Case& c : cases) {
        // The thumb position 250 is passed in every case, but only the two thumb codes may use it.
        EXPECT_EQ(scrolling::afterScroll(c.position, c.max, c.code, 250), c.expected)
            << c.position << " " << c.max << " " << c.code;
    }
    // A wheel delta of -120 moves one line step forward and +120 one step back, with the same
    // bounds and the same smallest step of 5.
    EXPECT_EQ(scrolling::afterWheel(0, 600, -120), 30);
    EXPECT_EQ(scrolling::afterWheel(590, 600, -120), 600);
    EXPECT_EQ(scrolling::afterWheel(600, 600, -120), 600);
    EXPECT_EQ(scrolling::afterWheel(30, 600, 120), 0);
    EXPECT_EQ(scrolling::afterWheel(0, 600, 120), 0);
    EXPECT_EQ(scrolling::afterWheel(0, 60, -120), 5);
}

TEST(DeviceBaseScrollDlgTest, ScrollingMovesTheContentsAndResizeStartsAgainAtZero) {
    registerVariantTemplates();
    QWidget page;
    auto* child = new DeviceBaseScrollDlg(kWideChild, &page);
    ASSERT_TRUE(child->create());
    // Taken before the child is narrowed, so the widths below follow from the real layout rather
    // than from fixed pixels.
    const int range = child->scrollRange();
    child->resize(range / 2, child->height());
    page.show();
    processPendingEvents();
    ASSERT_EQ(child->pageWidth(), range / 2);
    QWidget* label = child->item(kWideChildLabel);
    const int x = label->x();
    child->onHorizontalScroll(ScrollCode::LineDown, 0);
    // What remains to scroll is the range less the width shown. Subtracting keeps odd ranges
    // right: of 701, 350 are shown and 351 remain.
    const int step = scrolling::lineStep(range - range / 2);
    EXPECT_EQ(child->scrollPosition(), step);
    EXPECT_EQ(label->x(), x - step);
    EXPECT_EQ(child->scrollBar().value(), step);
    // Narrowed while scrolled: the position and the label must both return to their start, or the
    // contents would stay shifted with the position at 0.
    child->resize(range / 3, child->height());
    processPendingEvents();
    EXPECT_EQ(child->scrollPosition(), 0);
    EXPECT_EQ(label->x(), x);
    // The child is destroyed and its events served while its parent, a local of this test, still
    // exists.
    child->destroyWindow();
    processPendingEvents();
}

}  // namespace
}  // namespace devicewindowtest
