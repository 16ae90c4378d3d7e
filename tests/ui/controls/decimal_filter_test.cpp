// The decimal edit's key and paste rules, and the edit applying them to real key presses.

#include "ui/controls/decimal_filter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "ui/controls/decimal_edit.h"

namespace {

TEST(DecimalFilterTest, KeyRules) {
    struct Case {
        const wchar_t* text;
        int selectionStart;
        wchar_t key;
        bool accepted;
    };
    // One decimal, maximum 99.9 (the decimal box's defaults).
    const Case cases[] = {
        {L"99.9", 4, L'5', false},  // 99.95 exceeds the maximum
        {L"12.5", 4, L'.', false},  // a second '.'
        {L"12.5", 4, L'3', false},  // a second decimal digit
        {L"12.", 3, L'3', true},    // the first decimal digit
        {L"12", 0, L'-', true},     // minus at position 0
        {L"12", 1, L'-', false},    // minus elsewhere
        {L"-12", 0, L'-', false},   // a second minus
        {L"9", 1, L'9', true},      // 99
        {L"99", 2, L'9', false},    // 999 exceeds the maximum
        {L"9", 0, L'9', true},      // the digit counts as appended: 99, not 99 typed first
        {L"12.5", 4, kKeyBackspace, true},
        {L"12.5", 4, kKeyCtrlA, true},
        {L"12.5", 4, kKeyCtrlC, true},
        {L"12.5", 4, kKeyCtrlX, true},
        {L"12", 2, L'a', false},
        {L"12", 2, L' ', false},
        {L"", 0, L'.', true},
        {L"1.2", 1, L'5', true},  // before the point: 1.25 is read, within the maximum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text '" << QString::fromWCharArray(c.text).toStdString()
                                        << "' key " << static_cast<int>(c.key));
        EXPECT_EQ(decimalKeyAccepted(c.text, c.selectionStart, c.key, 1, 99.9), c.accepted);
    }
}

TEST(DecimalFilterTest, PasteRules) {
    struct Case {
        const wchar_t* clipboard;
        bool accepted;
    };
    const Case cases[] = {
        {L"12.5", true},   {L"", true},     {L"-3", true},   {L"-0.5", true}, {L"1-2", false},
        {L"1.2.3", false}, {L"abc", false}, {L"--1", false}, {L"1 2", false}, {L"12e3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.clipboard).toStdString());
        EXPECT_EQ(decimalPasteAccepted(c.clipboard), c.accepted);
    }
}

TEST(DecimalEditTest, FiltersTypedKeysAndPastes) {
    DecimalEditCtrl edit;
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("1a2.3.4-"));
    EXPECT_EQ(edit.text(), QStringLiteral("12.3"));
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Minus);
    EXPECT_EQ(edit.text(), QStringLiteral("-12.3"));

    edit.clear();
    QApplication::clipboard()->setText(QStringLiteral("1.2.3"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QString());
    QApplication::clipboard()->setText(QStringLiteral("12.5"));
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
}

}  // namespace
