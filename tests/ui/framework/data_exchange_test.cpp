/*
 * Checks that the variables of a dialog and its controls are copied to each other correctly in
 * both directions. One exchange function lists the pairs; `updateData(false)` runs it to load the
 * controls, and `updateData(true)` runs it to save them. Creating the dialog already does a first
 * load, so the tests start from controls that show the initial values.
 */
#include "ui/framework/data_exchange.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "res/dialogs/example_dialogs.h"
#include "ui/framework/dialog.h"

namespace {

// The example dialog with one variable per exchanged control.
class ExchangeDialog : public Dialog {
public:
    ExchangeDialog() : Dialog(kExampleDialog) {}

    void doDataExchange(DataExchange& dx) override {
        dx.text(kExampleNameEdit, name);
        dx.comboIndex(kExampleModeCombo, mode);
        dx.check(kExampleEnableCheck, enabled);
        dx.check(kExampleLatchCheck, latched);
        // The variable is a position in this list, not a control id: 0 is the first button, 1 the
        // second, and -1 none.
        dx.radio({kExampleRadioOne, kExampleRadioTwo, kExampleRadioThree}, choice);
        dx.sliderPosition(kExampleGainSlider, gain);
        // No control has the id 4242. The line stands last, so the valid pairs have had their turn
        // before this one fails.
        if (withMissingControl) dx.check(4242, spare);
    }
    bool OnInitDialog() override {
        auto* combo = static_cast<QComboBox*>(item(kExampleModeCombo));
        // The entries must exist before the base class loads the variables: in an empty combo box,
        // index 2 would select nothing.
        combo->addItems({"Off", "Left", "Right"});
        static_cast<QSlider*>(item(kExampleGainSlider))->setRange(0, 40);
        return Dialog::OnInitDialog();
    }
    // The dialog is a member of the fixture, which ends its life, so nothing is freed when the
    // window goes.
    void postNcDestroy() override {}

    std::wstring name = L"Desk 1";
    int mode = 2;
    int enabled = 1;
    int latched = 0;
    int choice = 1;
    int gain = 12;
    // A check box never yields 5, so any write to this variable would show.
    int spare = 5;
    bool withMissingControl = false;
};

class DataExchangeTest : public testing::Test {
protected:
    void SetUp() override {
        registerExampleDialogs();
        ASSERT_TRUE(dialog.create());
    }
    // The window is destroyed while the object is still a whole `ExchangeDialog`; in a base
    // destructor, virtual calls would no longer reach its overrides.
    void TearDown() override { dialog.destroyWindow(); }

    template <class W>
    W* item(int id) {
        // The cast is unchecked, so `W` must match the control that the template creates for the
        // id.
        return static_cast<W*>(dialog.item(id));
    }

    ExchangeDialog dialog;
};

TEST_F(DataExchangeTest, InitialisationLoadsTheVariablesIntoTheControls) {
    EXPECT_EQ(item<QLineEdit>(kExampleNameEdit)->text(), "Desk 1");
    EXPECT_EQ(item<QComboBox>(kExampleModeCombo)->currentIndex(), 2);
    EXPECT_TRUE(item<QCheckBox>(kExampleEnableCheck)->isChecked());
    EXPECT_FALSE(item<QPushButton>(kExampleLatchCheck)->isChecked());
    EXPECT_TRUE(item<QRadioButton>(kExampleRadioTwo)->isChecked());
    EXPECT_EQ(item<QSlider>(kExampleGainSlider)->value(), 12);
}

TEST_F(DataExchangeTest, SaveStoresTheControlsIntoTheVariables) {
    item<QLineEdit>(kExampleNameEdit)->setText(QString::fromWCharArray(L"B\u00fchne"));
    item<QComboBox>(kExampleModeCombo)->setCurrentIndex(0);
    item<QCheckBox>(kExampleEnableCheck)->setChecked(false);
    item<QPushButton>(kExampleLatchCheck)->setChecked(true);
    item<QRadioButton>(kExampleRadioThree)->click();
    item<QSlider>(kExampleGainSlider)->setValue(33);

    EXPECT_TRUE(dialog.updateData(true));
    EXPECT_EQ(dialog.name, L"B\u00fchne");
    EXPECT_EQ(dialog.mode, 0);
    EXPECT_EQ(dialog.enabled, 0);
    EXPECT_EQ(dialog.latched, 1);
    EXPECT_EQ(dialog.choice, 2);
    EXPECT_EQ(dialog.gain, 33);
}

TEST_F(DataExchangeTest, LoadThenSaveGivesBackTheSameValues) {
    struct Case {
        int mode, enabled, latched, choice, gain;
    };
    // The cases cover both ends of the slider's range, 0 and 40, and the index -1, which must
    // survive as "nothing selected" in the combo box and the radio group.
    const Case cases[] = {{0, 0, 1, 0, 0}, {1, 1, 0, 2, 40}, {-1, 0, 0, -1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " choice " << c.choice);
        dialog.mode = c.mode;
        dialog.enabled = c.enabled;
        dialog.latched = c.latched;
        dialog.choice = c.choice;
        dialog.gain = c.gain;
        ASSERT_TRUE(dialog.updateData(false));
        // 99 occurs in no case, so a variable that the save skips cannot pass by keeping its old
        // value.
        dialog.mode = dialog.enabled = dialog.latched = dialog.choice = dialog.gain = 99;
        ASSERT_TRUE(dialog.updateData(true));
        EXPECT_EQ(dialog.mode, c.mode);
        EXPECT_EQ(dialog.enabled, c.enabled);
        EXPECT_EQ(dialog.latched, c.latched);
        EXPECT_EQ(dialog.choice, c.choice);
        EXPECT_EQ(dialog.gain, c.gain);
    }
}

TEST_F(DataExchangeTest, RadioIndexMinusOneClearsTheGroup) {
    // The second button is checked from the first load. Qt refuses to uncheck the checked button
    // of an exclusive group directly, so clearing the group takes more than `setChecked(false)`.
    dialog.choice = -1;
    dialog.updateData(false);
    EXPECT_FALSE(item<QRadioButton>(kExampleRadioOne)->isChecked());
    EXPECT_FALSE(item<QRadioButton>(kExampleRadioTwo)->isChecked());
    EXPECT_FALSE(item<QRadioButton>(kExampleRadioThree)->isChecked());
    // The group is still exclusive afterwards.
    item<QRadioButton>(kExampleRadioOne)->click();
    item<QRadioButton>(kExampleRadioThree)->click();
    EXPECT_FALSE(item<QRadioButton>(kExampleRadioOne)->isChecked());
}

TEST_F(DataExchangeTest, ComboIndexOutsideTheEntriesSelectsNothing) {
    // The combo box has three entries, 0 to 2, so 7 must clear the selection made by the first
    // load.
    dialog.mode = 7;
    dialog.updateData(false);
    EXPECT_EQ(item<QComboBox>(kExampleModeCombo)->currentIndex(), -1);
}

TEST_F(DataExchangeTest, MissingControlFailsTheExchangeAndKeepsTheVariable) {
    dialog.withMissingControl = true;
    // `enabled` starts at 1, so the 0 expected below can only come from this save.
    item<QCheckBox>(kExampleEnableCheck)->setChecked(false);
    EXPECT_FALSE(dialog.updateData(true));
    EXPECT_EQ(dialog.spare, 5);
    // The other exchanges still ran.
    EXPECT_EQ(dialog.enabled, 0);
}

}  // namespace
