/*
 * Checks the order in which a property sheet initialises, loads, activates and saves its pages,
 * and that the window's data exchange reaches them all. The window and its pages write to one log,
 * so their steps can be compared as a single sequence. The window adds the pages in its
 * constructor, but they are initialised only when the sheet is created and they are activated.
 */
#include "ui/framework/property_sheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <string>
#include <vector>

#include "res/dialogs/example_dialogs.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/dialog.h"
#include "ui/framework/property_page.h"

namespace {

class RecordingPage : public PropertyPage {
public:
    RecordingPage(int templateId, std::string name, std::vector<std::string>& log)
        : PropertyPage(templateId), name_(std::move(name)), log_(log) {}

    bool OnInitDialog() override {
        log_.push_back(name_ + " init");
        return PropertyPage::OnInitDialog();
    }
    bool OnSetActive() override {
        log_.push_back(name_ + " active");
        return true;
    }
    void doDataExchange(DataExchange& dx) override {
        log_.push_back(name_ + (dx.isSaving() ? " save" : " load"));
        // Works in both directions: saving copies the check box into the field, loading sets the
        // check box from it.
        dx.check(kExamplePageCheck, checked);
    }

    int checked = 0;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// A window with three pages, the first and last built from the same template. That gives two pages
// with equal control ids, which a lookup across the whole window could confuse.
class SheetWindow : public Dialog {
public:
    explicit SheetWindow(std::vector<std::string>& log) : Dialog(kExampleDeviceWindow), log_(log) {
        sheet = new PropertySheet(*this);
        for (const auto& [id, name] :
             {std::pair{kExamplePageGeneral, "general"}, std::pair{kExamplePageLevels, "levels"},
              std::pair{kExamplePageGeneral, "extra"}}) {
            pages.push_back(new RecordingPage(id, name, log));
            sheet->addPage(pages.back());
        }
    }
    bool OnInitDialog() override {
        sheet->create();
        // Every page's window is made by activating them from the last to the first.
        for (int i = sheet->pageCount() - 1; i >= 0; --i) {
            // Runs through 2, 1, 0. Page 0 was already made by create(), so its turn logs only
            // "general active", without a second "general init".
            sheet->setActivePage(i);
        }
        // Logged ahead of the base call, so the loads of the window and its pages come after it in
        // the log.
        log_.push_back("window init");
        return Dialog::OnInitDialog();
    }
    void doDataExchange(DataExchange& dx) override {
        log_.push_back(dx.isSaving() ? "window save" : "window load");
    }
    // The tests keep this window on the stack, so it must not delete itself when its window is
    // destroyed.
    void postNcDestroy() override {}

    PropertySheet* sheet;
    std::vector<RecordingPage*> pages;

private:
    std::vector<std::string>& log_;
};

TEST(PropertySheetTest, PagesAreInitialisedOnActivationAndTheFirstEndsActive) {
    registerExampleDialogs();
    std::vector<std::string> log;
    SheetWindow window(log);
    EXPECT_TRUE(log.empty());  // nothing is activated before the sheet is created
    ASSERT_TRUE(window.create());
    EXPECT_EQ(window.sheet->activeIndex(), 0);
    EXPECT_EQ(window.sheet->tabText(1), "Levels");
    // Each page loads twice: once when it is first activated, and again, in page order, after the
    // window's own load.
    const std::vector<std::string> expected = {
        "general init",   "general load", "general active",  // create(): the current page
        "extra init",     "extra load",   "extra active",    // activated from the last
        "levels init",    "levels load",  "levels active",   //
        "general active",                                    // back to the first
        "window init",    "window load",  "general load",   "levels load", "extra load",
    };
    EXPECT_EQ(log, expected);
    window.destroyWindow();
}

TEST(PropertySheetTest, SheetWindowExchangeRunsEveryPagesExchange) {
    registerExampleDialogs();
    std::vector<std::string> log;
    SheetWindow window(log);
    ASSERT_TRUE(window.create());
    static_cast<QCheckBox*>(window.pages[1]->item(kExamplePageCheck))->setChecked(true);
    // Drops the entries made during creation, so the comparison sees only the exchange started by
    // updateData().
    log.clear();
    EXPECT_TRUE(window.updateData(true));
    EXPECT_EQ(log, (std::vector<std::string>{"window save", "general save", "levels save",
                                             "extra save"}));
    // Only page 1 was ticked, so a 0 here shows that the pages' values are not mixed up.
    EXPECT_EQ(window.pages[0]->checked, 0);
    EXPECT_EQ(window.pages[1]->checked, 1);
    // The opposite direction: the field is changed first, and loading has to bring it to the check
    // box.
    window.pages[2]->checked = 1;
    window.updateData(false);
    EXPECT_TRUE(static_cast<QCheckBox*>(window.pages[2]->item(kExamplePageCheck))->isChecked());
    // Each page reaches its own controls by id: both pages have a control 9120.
    EXPECT_NE(window.pages[0]->item(kExamplePageCheck), window.pages[2]->item(kExamplePageCheck));
    // This page's template has no such control, so the lookup gives null and does not search the
    // other pages.
    EXPECT_EQ(window.pages[0]->item(kExamplePageEdit), nullptr);
    window.destroyWindow();
}

}  // namespace
