/*
 * Checks how dialog templates become windows: the conversion of dialog units to pixels, the
 * registry that finds a template by its id, and the controls a created dialog holds. The unit and
 * registry tests call their functions directly. The others share a fixture that registers the
 * example templates, creates a dialog and destroys it afterwards, and they look controls up by id
 * to inspect the real Qt widgets.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "res/dialogs/example_dialogs.h"
#include "ui/framework/dialog.h"
#include "ui/framework/dialog_units.h"
#include "ui/framework/template_registry.h"

namespace {

TEST(DialogUnitsTest, MapsWithRoundingHalfAwayFromZero) {
    struct Case {
        int value, base, divisor, expected;
    };
    // Halves go away from zero on both sides: 1 * 6 / 4 = 1.5 gives 2, and -3 * 6 / 4 = -4.5 gives
    // -5. Below a half rounds down, as 1 * 5 / 4 = 1.25 gives 1. A divisor of 0 gives 0 instead of
    // a division error.
    const Case cases[] = {
        {0, 7, 4, 0},   {4, 7, 4, 7},   {1, 6, 4, 2},   {1, 5, 4, 1}, {3, 6, 4, 5},
        {8, 16, 8, 16}, {-1, 6, 4, -2}, {-3, 6, 4, -5}, {1, 7, 0, 0}, {100, 13, 8, 163},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " * " << c.base << " / " << c.divisor);
        EXPECT_EQ(mapDialogUnits(c.value, c.base, c.divisor), c.expected);
    }
}

TEST(DialogUnitsTest, BaseUnitsComeFromTheFont) {
    const QFont font;
    const DialogBaseUnits units = dialogBaseUnits(font);
    const QFontMetrics metrics(font);
    EXPECT_GT(units.x, 0);
    EXPECT_EQ(units.y, metrics.height());
    // Four horizontal units make one base width and eight vertical units one base height, so 40 by
    // 16 is ten widths by two heights.
    EXPECT_EQ(mapDialogRect(units, 4, 8, 40, 16),
              QRect(units.x, units.y, units.x * 10, units.y * 2));
}

TEST(TemplateRegistryTest, KeepsTheFirstTemplateOfAnId) {
    static constexpr ControlTemplate none[] = {{ControlKind::Label, 1, L"x", 0, 0, 1, 1, 0}};
    // Static, because the registry is later expected to return this very object, compared by
    // address.
    static constexpr DialogTemplate first{9901, L"First", 10, 10, none};
    static constexpr DialogTemplate second{9901, L"Second", 10, 10, none};
    EXPECT_TRUE(registerDialogTemplate(first));
    // Registering the same template again succeeds, which lets fixtures repeat their set-up; only
    // a different template under a used id is refused.
    EXPECT_TRUE(registerDialogTemplate(first));
    EXPECT_FALSE(registerDialogTemplate(second));
    EXPECT_EQ(findDialogTemplate(9901), &first);
    EXPECT_EQ(findDialogTemplate(9902), nullptr);
}

class TemplateDialogTest : public testing::Test {
protected:
    void SetUp() override {
        registerExampleDialogs();
        // Without its window the dialog has no controls to look up, so a failure here stops the
        // test before its body runs.
        ASSERT_TRUE(dialog.create());
    }
    void TearDown() override { dialog.destroyWindow(); }

    // A modeless dialog on the stack: destroyWindow must not delete it, so postNcDestroy is
    // made a no-op.
    class StackDialog : public Dialog {
    public:
        StackDialog() : Dialog(kExampleDialog) {}
        void postNcDestroy() override {}
    } dialog;
};

TEST_F(TemplateDialogTest, BuildsEveryControlUnderItsId) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Example Dialog"));
    struct Case {
        int id;
        const char* className;
        const wchar_t* text;
    };
    const Case cases[] = {
        {kExampleNameLabel, "QLabel", L"Name"},
        {kExampleNameEdit, "QLineEdit", L""},
        {kExampleModeCombo, "QComboBox", L""},
        {kExampleEnableCheck, "QCheckBox", L"Enable"},
        {kExampleLatchCheck, "QPushButton", L"Latch"},
        {kExampleRadioOne, "QRadioButton", L"One"},
        {kExampleGainSlider, "QSlider", L""},
        {kExampleFrame, "QGroupBox", L"Choice"},
        {IDOK, "QPushButton", L"OK"},
        {IDCANCEL, "QPushButton", L"Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QWidget* widget = dialog.item(c.id);
        // Ends the test on a missing control, because the checks below dereference the pointer.
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->inherits(c.className));
        EXPECT_EQ(widget->parentWidget(), dialog.clientWidget());
        EXPECT_EQ(dialog.itemText(c.id), c.text);
    }
    // Neither id leads to a control: IDC_STATIC does not serve for lookups, and 4242 is not in the
    // template.
    EXPECT_EQ(dialog.item(IDC_STATIC), nullptr);
    EXPECT_EQ(dialog.item(4242), nullptr);
    // The latch control is a push button that stays down, not a QCheckBox, so its checkable state
    // is tested separately.
    EXPECT_TRUE(static_cast<QPushButton*>(dialog.item(kExampleLatchCheck))->isCheckable());
    EXPECT_TRUE(static_cast<QPushButton*>(dialog.item(IDOK))->isDefault());
}

TEST_F(TemplateDialogTest, PlacesControlsInDialogUnits) {
    // Base units depend on the font, so they are taken from the font of the widget that holds the
    // controls; another font would give other pixels.
    const DialogBaseUnits units = dialogBaseUnits(dialog.clientWidget()->font());
    EXPECT_EQ(dialog.item(kExampleNameEdit)->geometry(), mapDialogRect(units, 50, 7, 90, 14));
    EXPECT_EQ(dialog.clientWidget()->size(), mapDialogRect(units, 0, 0, 180, 145).size());
}

TEST_F(TemplateDialogTest, VerticalSliderHasItsMinimumAtTheTop) {
    auto* slider = static_cast<QSlider*>(dialog.item(kExampleGainSlider));
    EXPECT_EQ(slider->orientation(), Qt::Vertical);
    // Qt puts the minimum of a vertical slider at the bottom unless its appearance is inverted.
    EXPECT_TRUE(slider->invertedAppearance());
}

TEST_F(TemplateDialogTest, GroupBoxIsASiblingUnderItsControls) {
    QWidget* frame = dialog.item(kExampleFrame);
    QWidget* radio = dialog.item(kExampleRadioOne);
    EXPECT_EQ(frame->parentWidget(), radio->parentWidget());
    const QObjectList& stack = dialog.clientWidget()->children();
    // Among siblings a later child lies on top, so the frame has to come before the radio button
    // or it would cover it.
    EXPECT_LT(stack.indexOf(frame), stack.indexOf(radio));
    // isVisible() is true only if the parents are shown too, so the dialog must be shown before
    // the checks.
    dialog.show();
    dialog.showItem(kExampleFrame, false);
    EXPECT_FALSE(frame->isVisible());
    // Hiding a parent would hide its children as well; the radio button stays visible because the
    // frame is only its sibling.
    EXPECT_TRUE(radio->isVisible());
}

TEST_F(TemplateDialogTest, RadioButtonsAreExclusiveWithinTheirGroupOnly) {
    auto* one = static_cast<QRadioButton*>(dialog.item(kExampleRadioOne));
    auto* two = static_cast<QRadioButton*>(dialog.item(kExampleRadioTwo));
    auto* other = static_cast<QRadioButton*>(dialog.item(kExampleRadioOther));
    EXPECT_EQ(one->group(), two->group());
    EXPECT_NE(one->group(), other->group());
    one->click();
    // Belongs to another group, so this click must leave the first button checked, while the click
    // on its neighbour below clears it.
    other->click();
    EXPECT_TRUE(one->isChecked());
    two->click();
    EXPECT_FALSE(one->isChecked());
    EXPECT_TRUE(other->isChecked());
}

TEST_F(TemplateDialogTest, ItemHelpersEnableShowAndSetText) {
    dialog.enableItem(kExampleEnableCheck, false);
    EXPECT_FALSE(dialog.item(kExampleEnableCheck)->isEnabled());
    dialog.enableItem(kExampleEnableCheck, true);
    EXPECT_TRUE(dialog.item(kExampleEnableCheck)->isEnabled());
    dialog.showItem(kExampleNameLabel, false);
    // isHidden() reports the control's own hidden state and does not need the dialog to be shown,
    // which this test does not do.
    EXPECT_TRUE(dialog.item(kExampleNameLabel)->isHidden());
    dialog.setItemText(kExampleNameLabel, L"Gain \u00b5");
    EXPECT_EQ(dialog.itemText(kExampleNameLabel), L"Gain \u00b5");
    dialog.setItemText(kExampleFrame, L"Routing");
    // A group box keeps its text as a title, so setItemText() has to treat it differently from a
    // label.
    EXPECT_EQ(static_cast<QGroupBox*>(dialog.item(kExampleFrame))->title(), "Routing");
    // Absent ids change nothing and read empty.
    dialog.enableItem(4242, false);
    dialog.setItemText(4242, L"x");
    EXPECT_EQ(dialog.itemText(4242), L"");
}

TEST(TemplateDialogMissingTest, MissingTemplateFailsCreationAndModalRun) {
    Dialog* modeless = new Dialog(9999);
    EXPECT_FALSE(modeless->create());
    // No window was made, so nothing triggers the dialog's self-deletion and the test has to free
    // the object.
    delete modeless;
    Dialog modal(9999);
    // A modal run reports the missing template as -1 and returns at once, without entering a loop
    // that nothing here could end.
    EXPECT_EQ(modal.doModal(), -1);
}

}  // namespace
