// The bound-control base and every kind: each shows its setting, stores and sends a user
// change (the request reaches the program's queue) and follows its enable rule.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>

#include "res/images/lamp_bitmaps.h"
#include "tests/ui/controls/controls_test_support.h"
#include "ui/controls/control_binding.h"
#include "ui/controls/setting_sent.h"
#include "ui/framework/bitmaps.h"
#include "ui/framework/dialog.h"
#include "ui/framework/shell.h"

namespace controlstest {
namespace {

// One request of a system setting as sendSetting makes it.
void expectSystemRequest(const DeviceRequest& r, int settingId, int value) {
    // An ASSERT here leaves only this helper, not the calling test; it keeps the empty optional
    // from being read below. The index is -1 because a system setting belongs to no channel.
    EXPECT_EQ(r.kind, SetSystemSettingsId);
    ASSERT_TRUE(r.setting.has_value());
    EXPECT_EQ(r.setting->id, settingId);
    EXPECT_EQ(r.setting->value.load(), value);
    EXPECT_EQ(r.index, -1);
    EXPECT_EQ(r.identity.deviceName, L"Stage-Desk");
}

TEST_F(ControlsTest, EachKindShowsItsSetting) {
    // The values are stored before the window opens, so the controls pick them up while attaching.
    // The combo's 2 is neither its default of 1 nor the first option, so "High" can only come from
    // the setting.
    device->system().setInt(kCheckSetting, 1);
    device->system().setInt(kComboSetting, 2);
    device->system().setText(kDecimalSetting, L"7.5");
    device->system().setInt(kStatusSetting, 1);
    device->system().setInt(kRadioSetting, 2);
    device->system().setInt(kPictureSetting, 1);
    ControlsWindow& w = openWindow();

    EXPECT_TRUE(qobject_cast<QCheckBox*>(w.item(kCheckId))->isChecked());
    EXPECT_EQ(w.itemText(kCheckLabelId), L"Mute");  // the setting's display name
    auto* combo = qobject_cast<QComboBox*>(w.item(kComboId));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("High"));
    EXPECT_EQ(w.itemText(kDecimalId), L"7.5");
    EXPECT_EQ(w.itemText(kStatusId), L"Busy");
    EXPECT_TRUE(qobject_cast<QRadioButton*>(w.item(kRadioIds[2]))->isChecked());
    EXPECT_EQ(w.itemText(kRadioIds[0]), L"Low");
    // Not set above: this is the colour from the device's table.
    EXPECT_EQ(w.color.shownColor(), 0x0000FFu);
    EXPECT_FALSE(qobject_cast<QLabel*>(w.item(kPictureId))->pixmap().isNull());
    EXPECT_TRUE(takeRequests().empty()) << "showing a setting sends nothing";
}

TEST_F(ControlsTest, UserChangesAreStoredAndSent) {
    ControlsWindow& w = openWindow();

    clickButton(w.item(kCheckId));
    auto* combo = qobject_cast<QComboBox*>(w.item(kComboId));
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits the
    // signal itself to reach the commit handler.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    clickButton(w.item(kRadioIds[1]));

    EXPECT_EQ(device->system().getInt(kCheckSetting), 1);
    EXPECT_EQ(device->system().getInt(kComboSetting), 0);
    EXPECT_EQ(device->system().getInt(kRadioSetting), 1);
    const std::vector<DeviceRequest> sent = takeRequests();
    // One request for each change, in the order the changes were made.
    ASSERT_EQ(sent.size(), 3u);
    expectSystemRequest(sent[0], kCheckSetting, 1);
    expectSystemRequest(sent[1], kComboSetting, 0);
    expectSystemRequest(sent[2], kRadioSetting, 1);
}

TEST_F(ControlsTest, SetValueAndCommitSendsOnceAndStatusBoxesNever) {
    ControlsWindow& w = openWindow();
    w.combo.setValueAndCommit(2);
    EXPECT_EQ(qobject_cast<QComboBox*>(w.item(kComboId))->currentIndex(), 2);
    // Status boxes and pictures display device state: the commit stores the value in the list but
    // queues no request.
    w.status.setValueAndCommit(2);
    w.picture.setValueAndCommit(2);

    EXPECT_EQ(device->system().getInt(kStatusSetting), 2) << "stored";
    EXPECT_EQ(device->system().getInt(kPictureSetting), 2);
    const std::vector<DeviceRequest> sent = takeRequests();
    ASSERT_EQ(sent.size(), 1u);
    expectSystemRequest(sent[0], kComboSetting, 2);
}

TEST_F(ControlsTest, NothingIsSentForAMissingListOrSettingOrAVirtualDevice) {
    ControlsWindow& w = openWindow();
    DialogComboBox unbound;
    // The device has no headphone list, so the control falls back to index 0, raw value 0 and
    // empty text, and storing an option has no effect on the queue.
    unbound.attach(&w, device.get(), SettingsListType::Headphone, 1, ControlState::Enabled);
    EXPECT_EQ(unbound.optionIndex, 0);
    EXPECT_EQ(unbound.rawValue, 0);
    EXPECT_TRUE(unbound.valueText.empty());
    unbound.storeOptionIndex(1);
    DialogComboBox absent;
    // Here the list exists, but no record has id 99.
    absent.attach(&w, device.get(), SettingsListType::System, 99, ControlState::Enabled);
    absent.storeOptionIndex(1);
    EXPECT_TRUE(takeRequests().empty());

    // The control is attached to the virtual device while its window belongs to the real one, so
    // what decides about sending is the device given to attach. Declared first, the device also
    // outlives the control.
    ControlsDevice demo(true);
    DialogCheckBox onDemo;
    onDemo.attach(&w, &demo, SettingsListType::System, kCheckSetting, ControlState::Enabled);
    onDemo.setValueAndCommit(1);
    EXPECT_EQ(demo.system().getInt(kCheckSetting), 1) << "the list keeps the new value";
    EXPECT_TRUE(takeRequests().empty());
}

TEST_F(ControlsTest, ASentSettingIsAnnouncedToTheDeviceListPage) {
    ControlsWindow& w = openWindow();
    // Uses the template that openWindow has registered, so the window has to be opened first.
    Dialog page(kTemplateId);
    page.create();
    std::vector<WindowMessage> notices;
    page.setMessageHandler(kSettingSentMessage, [&](const WindowMessage& m) {
        notices.push_back(m);
        return 0;
    });
    setDeviceListPage(page.handle());
    w.check.setValueAndCommit(1);
    // With no page set, the commit that follows must announce nothing, which leaves one notice in
    // total. It also removes the handle before the page goes out of scope.
    setDeviceListPage({});
    w.check.setValueAndCommit(0);

    ASSERT_EQ(notices.size(), 1u);
    // The notice names the device in its text and the kind of list in lParam.
    EXPECT_EQ(notices[0].text, L"Stage-Desk");
    EXPECT_EQ(notices[0].lParam, static_cast<std::intptr_t>(SettingsListType::System));
}

TEST_F(ControlsTest, EnableRuleFollowsTheOtherSetting) {
    ControlsWindow& w = openWindow();
    // The rule watches the meter switch setting with a range of 1 to 1. The last field is a device
    // mask, and 0 means that no capability is required.
    w.combo.enableRule = {SettingsListType::System, {}, kMeterSwitchSetting, 1, 1,
                          ControlState::Enabled,    0};
    struct Case {
        ControlState inRange;
        int value;
        ControlState expected;
    };
    // Out of range gives the counterpart of the in-range state: a rule that enables in range
    // disables outside it, and a rule that hides in range enables outside it.
    const Case cases[] = {
        {ControlState::Enabled, 1, ControlState::Enabled},
        {ControlState::Enabled, 0, ControlState::Disabled},
        {ControlState::Hidden, 1, ControlState::Hidden},
        {ControlState::Hidden, 0, ControlState::Enabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        w.combo.enableRule.inRange = c.inRange;
        device->system().setInt(kMeterSwitchSetting, c.value);
        w.combo.applyEnableRule();
        EXPECT_EQ(w.combo.state(), c.expected);
        // A hidden control counts as disabled too, so the Hidden case expects both checks to hold.
        EXPECT_EQ(w.item(kComboId)->isEnabled(), c.expected == ControlState::Enabled);
        EXPECT_EQ(w.item(kComboId)->isHidden(), c.expected == ControlState::Hidden);
        // The combo's label is hidden and shown along with it.
        EXPECT_EQ(w.item(kComboLabelId)->isHidden(), c.expected == ControlState::Hidden);
    }
}

TEST_F(ControlsTest, EveryKindFollowsItsEnableRule) {
    ControlsWindow& w = openWindow();
    // The strip's slider and meter are bound controls as well, so they obey the same rule as the
    // plain ones.
    DialogControl* kinds[] = {
        &w.check, &w.combo,     &w.decimal, &w.status,           &w.radio,
        &w.color, &w.momentary, &w.picture, &w.strip.gainSlider, &w.strip.meter};
    for (DialogControl* control : kinds) {
        control->enableRule = {SettingsListType::System, {}, kMeterSwitchSetting, 1, 1,
                               ControlState::Enabled,    0};
    }
    // Going from 0 to 1 disables every control first and then proves that each can be enabled
    // again.
    for (const int value : {0, 1}) {
        device->system().setInt(kMeterSwitchSetting, value);
        for (DialogControl* control : kinds) {
            control->applyEnableRule();
            ASSERT_NE(control->controlWindow(), nullptr);
            EXPECT_EQ(control->controlWindow()->isEnabled(), value == 1)
                << control->controlWindow()->metaObject()->className() << " at " << value;
        }
    }
    // controlWindow gives a single widget per control, so the group's last button is checked on
    // its own. The loop has ended at 1, hence enabled.
    EXPECT_EQ(w.item(kRadioIds[2])->isEnabled(), true) << "every radio button follows";
    EXPECT_TRUE(takeRequests().empty());
}

TEST_F(ControlsTest, EnableRuleWithADeviceMaskNeedsTheCapabilityUnlessVirtual) {
    ControlsWindow& w = openWindow();
    w.combo.enableRule = {SettingsListType::System, {},  kMeterSwitchSetting, 1, 1,
                          ControlState::Enabled,    0x10};
    // 0 is out of range and would disable the combo, but the device lacks the 0x10 capability, so
    // the rule is not applied and the state stays as it was.
    device->system().setInt(kMeterSwitchSetting, 0);
    w.combo.applyEnableRule();
    EXPECT_EQ(w.combo.state(), ControlState::Enabled) << "capability missing: unchanged";
    device->capabilities = 0x10;
    w.combo.applyEnableRule();
    EXPECT_EQ(w.combo.state(), ControlState::Disabled);

    // The virtual device has no capability set here and its switch setting starts at 0, so the
    // rule is applied despite the mask and disables the box.
    ControlsDevice demo(true);
    DialogCheckBox onDemo;
    onDemo.enableRule = w.combo.enableRule;
    onDemo.attach(&w, &demo, SettingsListType::System, kCheckSetting, ControlState::Enabled);
    onDemo.applyEnableRule();
    EXPECT_EQ(onDemo.state(), ControlState::Disabled) << "a virtual device ignores the mask";
}

TEST_F(ControlsTest, CheckBoxInCaptionModeOneIsClearedWhenDisabled) {
    ControlsWindow& w = openWindow();
    // Attached again with caption mode 1, in which the caption shows the option label, "On" or
    // "Off".
    w.check.attachWithCaptionMode(&w, device.get(), SettingsListType::System, 1, kCheckSetting,
                                  ControlState::Enabled);
    w.check.setValueAndCommit(1);
    EXPECT_EQ(w.itemText(kCheckId), L"On");
    // Drops the request of the commit above, so that the single request found below can only come
    // from disabling the box.
    takeRequests();

    w.check.setState(ControlState::Disabled);
    EXPECT_EQ(w.itemText(kCheckId), L"Off");
    EXPECT_FALSE(qobject_cast<QCheckBox*>(w.item(kCheckId))->isChecked());
    const std::vector<DeviceRequest> sent = takeRequests();
    ASSERT_EQ(sent.size(), 1u);
    expectSystemRequest(sent[0], kCheckSetting, 0);
}

TEST_F(ControlsTest, ComboDropDownWidensOnlyWhenNarrowerThanTheWidestTextAndMargin) {
    ControlsWindow& w = openWindow();
    auto* combo = qobject_cast<QComboBox*>(w.item(kComboId));
    // The widest of the three option labels, worked out in pairs.
    const int widest = w.textWidth(L"High") > w.textWidth(L"Mid")
                           ? std::max(w.textWidth(L"High"), w.textWidth(L"Low"))
                           : std::max(w.textWidth(L"Mid"), w.textWidth(L"Low"));
    // One pixel short of text plus margin: with a widest text of 30 the combo is 69 wide and the
    // list is widened to 70. At exactly 70 the list is left alone, so the minimum width stays at
    // the 0 set beforehand.
    combo->setFixedWidth(widest + 39);
    combo->view()->setMinimumWidth(0);
    w.combo.reloadOptions();
    EXPECT_EQ(combo->view()->minimumWidth(), widest + 40);
    combo->setFixedWidth(widest + 40);
    combo->view()->setMinimumWidth(0);
    w.combo.reloadOptions();
    EXPECT_EQ(combo->view()->minimumWidth(), 0);
}

TEST_F(ControlsTest, DecimalBoxStoresOnlyAChangedTextInRange) {
    ControlsWindow& w = openWindow();
    auto* edit = w.decimal.edit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(w.item(kDecimalId), edit) << "the template's edit is replaced by the decimal edit";

    // Above the box's maximum of 99.9, so the stored "12.5" survives while the edit keeps what was
    // typed. The commit is called directly because setText alone does not trigger it.
    edit->setText(QStringLiteral("120"));
    w.decimal.commitUserChange();
    EXPECT_EQ(device->system().getText(kDecimalSetting), L"12.5");
    EXPECT_EQ(edit->text(), QStringLiteral("120")) << "the typed text stays";
    // In range but equal to the stored text, so nothing is sent.
    edit->setText(QStringLiteral("12.5"));
    w.decimal.commitUserChange();
    EXPECT_TRUE(takeRequests().empty()) << "unchanged text";

    // The last digit arrives as a real key press and so passes the edit's filter: "12." accepts a
    // first decimal digit.
    edit->setText(QStringLiteral("12."));
    QTest::keyClicks(edit, QStringLiteral("8"));
    w.decimal.commitUserChange();
    EXPECT_EQ(device->system().getText(kDecimalSetting), L"12.8");
    const std::vector<DeviceRequest> sent = takeRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].setting->text, L"12.8");
}

TEST_F(ControlsTest, StatusBoxIsBoldAtItsBoldPositions) {
    ControlsWindow& w = openWindow();
    QWidget* box = w.item(kStatusId);
    EXPECT_FALSE(box->font().bold());
    device->system().setInt(kStatusSetting, 2);
    // Two steps are needed: the control first reads the setting again, then updateData writes the
    // text to the widget.
    w.status.refreshFromSetting();
    w.updateData(false);
    EXPECT_TRUE(box->font().bold());
    EXPECT_EQ(w.itemText(kStatusId), L"Fault");
    EXPECT_TRUE(takeRequests().empty());
}

TEST_F(ControlsTest, RadioGroupLabelsInReverse) {
    ControlsWindow& w = openWindow();
    // Setting the state applies the labels again, this time from the last option to the first.
    w.radio.reverse = 1;
    w.radio.setState(ControlState::Enabled);
    EXPECT_EQ(w.itemText(kRadioIds[0]), L"High");
    EXPECT_EQ(w.itemText(kRadioIds[1]), L"Mid");
    EXPECT_EQ(w.itemText(kRadioIds[2]), L"Low");
    // In mode 1, with the setting at 0, the first button stays enabled and the second is disabled,
    // although the labels are reversed.
    w.radio.mode = 1;
    w.radio.checkSelected();
    EXPECT_TRUE(w.item(kRadioIds[0])->isEnabled());
    EXPECT_FALSE(w.item(kRadioIds[1])->isEnabled());
}

TEST_F(ControlsTest, MomentaryButtonSendsOneOnPressAndZeroOnRelease) {
    ControlsWindow& w = openWindow();
    MomentaryButtonCtrl* button = w.momentary.button();
    ASSERT_NE(button, nullptr);
    // Remembered so that the release can be checked against the button's own colour rather than a
    // fixed one.
    const QColor face = button->faceColor();
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(button->faceColor(), QColor(0, 255, 0));
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(button->faceColor(), face);
    // A release outside the button releases the setting too.
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, -20));

    const std::vector<DeviceRequest> sent = takeRequests();
    ASSERT_EQ(sent.size(), 4u);
    // Two presses, each giving a 1 and then a 0. All four requests have to stay in the queue,
    // since a lost 0 would leave the setting on.
    const int values[] = {1, 0, 1, 0};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        expectSystemRequest(sent[i], kMomentarySetting, values[i]);
    }
}

TEST_F(ControlsTest, ColourButtonSendsThePickedColourAndNothingWhenCancelled) {
    ControlsWindow& w = openWindow();
    std::optional<std::uint32_t> answer = 0x00FF8040;
    // The hook replaces the colour dialog and captures the answer by reference, so one hook serves
    // both clicks. Its check on the initial colour also shows that the cancelled first pick
    // changed nothing.
    const ColorDialogHook previous = setColorDialogHook([&](QWidget*, std::uint32_t initial) {
        EXPECT_EQ(initial, 0x0000FFu);
        return answer;
    });
    // An empty answer stands for a cancelled dialog.
    answer.reset();
    QTest::mouseClick(w.item(kColorId), Qt::LeftButton);
    EXPECT_TRUE(takeRequests().empty());
    answer = 0x00FF8040;
    QTest::mouseClick(w.item(kColorId), Qt::LeftButton);
    // The hook refers to locals of this test, so the previous one is put back before they go out
    // of scope.
    setColorDialogHook(previous);

    EXPECT_EQ(w.color.shownColor(), 0x00FF8040u);
    const std::vector<DeviceRequest> sent = takeRequests();
    ASSERT_EQ(sent.size(), 1u);
    expectSystemRequest(sent[0], kColorSetting, 0x00FF8040);
}

TEST_F(ControlsTest, PictureShowsTheOtherBitmapInItsSecondWindowAndTogglesInModeOne) {
    ControlsWindow& w = openWindow();
    auto* first = qobject_cast<QLabel*>(w.item(kPictureId));
    auto* second = qobject_cast<QLabel*>(w.item(kPictureSecondId));
    const QImage grey = loadBitmap(kBitmapGreyLamp).toImage();
    const QImage green = loadBitmap(kBitmapGreenLamp).toImage();
    ASSERT_FALSE(grey.isNull());
    // The setting is 0, so the first window shows bitmap 0, grey, and the second shows bitmap 1,
    // green.
    EXPECT_EQ(first->pixmap().toImage(), grey);
    EXPECT_EQ(second->pixmap().toImage(), green);

    // The first toggle returns 0 and the second 1, and the flag selects the bitmap. It is local to
    // the control, so no request is made.
    w.picture.toggleMode = 1;
    EXPECT_EQ(w.picture.toggleLocalFlag(), 0);
    EXPECT_EQ(first->pixmap().toImage(), grey);
    EXPECT_EQ(w.picture.toggleLocalFlag(), 1);
    EXPECT_EQ(first->pixmap().toImage(), green);
    EXPECT_TRUE(takeRequests().empty());
}

TEST_F(ControlsTest, ToolTipShowsTheValueTextOrTheCustomText) {
    ControlsWindow& w = openWindow();
    DialogStatusBox box;
    // The mode is set before attach, after which the tool tip exists. The widget is assigned by
    // hand because this extra box takes no part in the window's data exchange.
    box.toolTipMode = kToolTipBalloon;
    box.setControlWindow(w.item(kStatusId));
    box.attach(&w, device.get(), SettingsListType::System, kStatusSetting, ControlState::Enabled);
    ASSERT_NE(box.toolTip(), nullptr);
    EXPECT_TRUE(box.toolTip()->isBalloon());
    EXPECT_EQ(box.toolTip()->autoPopDelay(), 8000);
    EXPECT_EQ(box.toolTip()->tipText(w.item(kStatusId)), L"Idle");
    // Replaces the value text "Idle" at the next refresh; the line break and the tab are kept.
    box.customToolTipText = L"Line 1\nCol\tCol";
    box.refreshFromSetting();
    EXPECT_EQ(box.toolTip()->tipText(w.item(kStatusId)), L"Line 1\nCol\tCol");
}

TEST_F(ControlsTest, BindingAnArrayHidesControlsPastTheListsEnd) {
    ControlsWindow& w = openWindow();
    HBSettingsList& system = device->system();
    std::array<DialogStatusBox, 3> boxes;
    // The list holds nine records, so binding starts at index 7: the first two boxes take ids 8
    // and 18, and the third falls past the end, where it gets id -1 and is hidden.
    bindControlArray(&w, device.get(), std::span(boxes), SettingsListType::System, {},
                     system.getCount() - 2);
    EXPECT_EQ(boxes[0].settingId(), system.getIdAt(system.getCount() - 2));
    EXPECT_EQ(boxes[1].settingId(), system.getIdAt(system.getCount() - 1));
    EXPECT_EQ(boxes[2].settingId(), -1);
    EXPECT_EQ(boxes[0].state(), ControlState::Enabled);
    EXPECT_EQ(boxes[2].state(), ControlState::Hidden);

    std::array<DialogCheckBox, 4> grid;
    // Two channels of two settings, filled channel by channel: element 2 begins channel 1, and
    // element 3 is that channel's setting at index 1.
    bindControlGrid(&w, device.get(), std::span(grid), SettingsListType::MicPre, 2, 2);
    EXPECT_EQ(grid[2].key().channel, 1);
    EXPECT_EQ(grid[3].settingId(), device->micPre(1).getIdAt(1));
}

}  // namespace
}  // namespace controlstest
