// The microphone-preamp strip: rebinding by input source, the gain slider and step buttons,
// and the layout for channels the device lacks.

#include <QAbstractSlider>
#include <QCheckBox>
#include <QTest>

#include "tests/ui/controls/controls_test_support.h"

namespace controlstest {
namespace {

// Drives the preamp strip in an open window and compares the setting ids its controls are bound
// to, the texts and slider it shows, and the requests it sends. The current source picks the ids:
// for sources 0 to 4 the power setting is 2 + 6 * source, with the gain one below it, so source 2
// gives 14 and 13. A source written straight to the device is followed by refresh() to rebind the
// strip. takeRequests() also empties the queue, so a later call sees only newer requests.
TEST_F(ControlsTest, StripBindsTheCurrentSourcesSettingsAndRebindsWithoutSending) {
    device->micPre(0).setInt(kSourceSettingId, 2);
    ControlsWindow& w = openWindow();
    DialogMicPreStrip& strip = w.strip;
    EXPECT_EQ(strip.switches[DialogMicPreStrip::Power].check.settingId(), 14);
    EXPECT_EQ(strip.gainSlider.settingId(), 13);

    device->micPre(0).setInt(kSourceSettingId, 1);
    strip.refresh();
    EXPECT_EQ(strip.switches[DialogMicPreStrip::Power].check.settingId(), 8);
    EXPECT_EQ(strip.gainSlider.settingId(), 7);
    EXPECT_EQ(strip.lastSource(), 1);
    EXPECT_TRUE(takeRequests().empty());
}

TEST_F(ControlsTest, StripPerSourcePowerBoxesFollowTheSourceTable) {
    ControlsWindow& w = openWindow();
    // The id grows by 6 per source up to 26 for source 4; sources 5 to 7 share that last id.
    const int expected[] = {2, 8, 14, 20, 26, 26, 26, 26};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(w.strip.switches[DialogMicPreStrip::Power].perSourceChecks[i].settingId(),
                  expected[i])
            << "source " << i;
    }
}

TEST_F(ControlsTest, DraggingTheGainSendsOnceOnRelease) {
    ControlsWindow& w = openWindow();
    DialogMicPreStrip& strip = w.strip;
    const int gain = strip.gainSlider.settingId();
    auto* slider = qobject_cast<QAbstractSlider*>(w.item(kStripGain));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), 24);
    EXPECT_EQ(slider->maximum(), 48);
    EXPECT_EQ(slider->value(), 48) << "24 dB sits at the bottom: position 24 + 48 - 24";
    EXPECT_EQ(w.itemText(kStripSliderMax), L"48");
    EXPECT_EQ(w.itemText(kStripGainText), L"24 dB");

    // The thumb moves up to the position of 36 dB: the gain walks 30, 36 and its text
    // follows at every option.
    std::vector<std::wstring> texts;
    // A position stands for 72 - position dB. 45 is 27 dB, between two options, and leaves the
    // text at 24 dB; 42 and 36 land on the options 30 and 36.
    for (const int position : {45, 42, 36}) {
        slider->setSliderPosition(position);
        w.OnScroll(kStripGain, ScrollCode::ThumbTrack, position);
        texts.push_back(w.itemText(kStripGainText));
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"24 dB", L"30 dB", L"36 dB"}));
    EXPECT_EQ(device->micPre(0).getInt(gain), 24) << "the list keeps the device's gain";
    EXPECT_TRUE(takeRequests().empty()) << "nothing is sent while the thumb moves";

    // ThumbPosition is the release. Only now does the gain reach the device list, as one request
    // with the final value and not one for each option passed.
    w.OnScroll(kStripGain, ScrollCode::ThumbPosition, 36);
    const std::vector<DeviceRequest> sent = takeRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, SetMicPreBusSettingsId);
    EXPECT_EQ(sent[0].setting->id, gain);
    EXPECT_EQ(sent[0].setting->value.load(), 36);
    EXPECT_EQ(sent[0].index, 0);
    EXPECT_EQ(device->micPre(0).getInt(gain), 36);
    EXPECT_EQ(slider->value(), 36);
    w.OnScroll(kStripGain, ScrollCode::ThumbPosition, 36);
    EXPECT_TRUE(takeRequests().empty()) << "no change pending";
}

TEST_F(ControlsTest, SliderRunsUpsideDownWithItsScaleLabels) {
    ControlsWindow& w = openWindow();
    DialogSlider& slider = w.strip.gainSlider;
    EXPECT_TRUE(w.item(kStripSliderCentre)->isHidden()) << "24..48 is not symmetric about 0";
    slider.setRange(-12, 12);
    EXPECT_EQ(w.itemText(kStripSliderMax), L"12");
    EXPECT_EQ(w.itemText(kStripSliderMin), L"-12");
    EXPECT_FALSE(w.item(kStripSliderCentre)->isHidden());
    slider.setPosition(6);
    // The slider position is minimum + maximum - value, here -12 + 12 - 6 = -6, so higher values
    // lie nearer the top.
    EXPECT_EQ(slider.sliderPosition, -6);
    EXPECT_EQ(qobject_cast<QAbstractSlider*>(w.item(kStripGain))->value(), -6);
}

TEST_F(ControlsTest, GainStepsSendAndStopAtTheEnds) {
    ControlsWindow& w = openWindow();
    QTest::mouseClick(w.item(kStripGainUp), Qt::LeftButton);
    EXPECT_EQ(w.itemText(kStripGainText), L"30 dB");
    EXPECT_EQ(takeRequests().size(), 1u);
    QTest::mouseClick(w.item(kStripGainDown), Qt::LeftButton);
    QTest::mouseClick(w.item(kStripGainDown), Qt::LeftButton);  // at the lowest option
    // Two clicks but one request: the first goes from 30 back to 24 dB, the second finds no lower
    // option.
    EXPECT_EQ(takeRequests().size(), 1u);
    // Setting 1 is the gain of source 0. It is written without a refresh, so a step counted from
    // the 24 dB shown last would send a request and fail the check.
    device->micPre(0).setInt(1, 48);
    w.strip.gainStepUp();
    EXPECT_TRUE(takeRequests().empty()) << "at the highest option";
}

TEST_F(ControlsTest, StripPowerSwitchSendsItsSourcesSetting) {
    device->micPre(0).setInt(kSourceSettingId, 3);
    ControlsWindow& w = openWindow();
    clickButton(w.item(kStripPower));
    const std::vector<DeviceRequest> sent = takeRequests();
    ASSERT_EQ(sent.size(), 1u);
    // Source 3 gives 2 + 6 * 3 = 20; a switch still bound to source 0 would send setting 2.
    EXPECT_EQ(sent[0].setting->id, 20);
    EXPECT_EQ(sent[0].setting->value.load(), 1);
}

TEST_F(ControlsTest, StripWithRadioGainHasNoSlider) {
    ControlsWindow& w = openWindow(kStripGainRadio | kStripPowerCheck);
    EXPECT_EQ(w.strip.gainRadio.settingId(), 1);
    // An id of -1 marks the slider as unbound; the radio group holds the gain setting in its
    // place.
    EXPECT_EQ(w.strip.gainSlider.settingId(), -1);
    EXPECT_EQ(w.itemText(kStripSliderMax), L"") << "the slider was never set up";
}

TEST_F(ControlsTest, ApplyLayoutHidesTheChannelsControls) {
    ControlsWindow& w = openWindow();
    w.strip.applyLayout(&w, 5, kStripDefaultLayout);
    EXPECT_TRUE(w.item(kStripGain)->isHidden());
    EXPECT_TRUE(w.item(kStripGainText)->isHidden());
    EXPECT_TRUE(w.item(kStripGainUp)->isHidden());
    EXPECT_TRUE(w.item(kStripPower)->isHidden());
    // One box is sampled for the whole per-source row, whose ids count up from
    // kStripPerSourcePower.
    EXPECT_TRUE(w.item(kStripPerSourcePower + 3)->isHidden());
    EXPECT_TRUE(w.item(kStripMeter)->isHidden());
    EXPECT_FALSE(w.item(kStripSource)->isHidden()) << "the source choice is not touched";
}

}  // namespace
}  // namespace controlstest
