// Level-meter arithmetic (pure) and the meter widgets painting it.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "tests/ui/controls/controls_test_support.h"
#include "ui/controls/meter_arithmetic.h"

namespace {

// Checks the level meter in two layers. The arithmetic cases need no widget: they turn dB readings
// into steps, steps into rows and colour fills, and move the peak hold and the level-block player
// on by handing in 40 ms ticks, so nothing waits for a timer. The window cases then feed readings
// to a real meter and read back pixels and widget state. A step is the reading negated, so a
// larger step is quieter; 61 stands for over and 62 for empty.
constexpr int kWidth = 14;
constexpr int kHeight = 136;

// Counts only fills that start in column 3, where the tested bar zones begin, so a scale tick
// drawn from column 0 cannot pass for a zone.
bool hasColor(const std::vector<MeterFill>& fills, std::uint32_t color) {
    return std::any_of(fills.begin(), fills.end(),
                       [color](const MeterFill& f) { return f.color == color && f.left == 3; });
}

TEST(MeterArithmeticTest, ReadingsBecomeSteps) {
    struct Case {
        int db, level, peak;
    };
    const Case cases[] = {{0, 0, 0},   {-20, 20, 20}, {-60, 60, 60}, {-61, 62, 62},
                          {1, 61, 61}, {5, 61, 61},   {-128, 62, 62}};
    for (const Case& c : cases) {
        EXPECT_EQ(meterLevelStep(c.db), c.level) << c.db;
        EXPECT_EQ(meterPeakStep(c.db), c.peak) << c.db;
    }
}

TEST(MeterArithmeticTest, ScaleRows) {
    const MeterScale s = meterScale(kWidth, kHeight);
    EXPECT_EQ(s.segmentHeight, 20);
    EXPECT_EQ(s.scaleHeight, 127);
    EXPECT_EQ(s.rowOf(60), kHeight - 3);
    // The row is truncated, not rounded: 45 * 127 / 60 is 95.25, and 134 - 95.25 = 38.75 gives row
    // 38.
    EXPECT_EQ(s.rowOf(15), static_cast<int>(134.0f - 45 * (127.0f / 60)));
    EXPECT_EQ(s.yellowRow, s.rowOf(15));
    EXPECT_EQ(s.redRow, s.rowOf(5));
    EXPECT_LT(s.rowOf(-1), s.rowOf(0));
}

TEST(MeterArithmeticTest, ZonesByLevel) {
    const MeterScale s = meterScale(kWidth, kHeight);
    // -20 dB lies below the -15 dB boundary: green only; the -10 dB peak is a yellow mark
    // three rows high around its row.
    const std::vector<MeterFill> quiet = meterBarFills(s, 20, 10, true);
    EXPECT_TRUE(hasColor(quiet, kMeterGreen));
    const int peak = s.rowOf(10);
    // back() finds the mark because the peak is added after the level zones. The bottom of a fill
    // is exclusive, so peak - 1 to peak + 2 covers three rows.
    EXPECT_EQ(quiet.back(), (MeterFill{3, peak - 1, kWidth - 3, peak + 2, kMeterYellow}));
    EXPECT_EQ(std::count_if(quiet.begin(), quiet.end(),
                            [](const MeterFill& f) { return f.color == kMeterRed; }),
              0);

    const std::vector<MeterFill> loud = meterBarFills(s, 3, kMeterEmptyStep, true);
    EXPECT_TRUE(hasColor(loud, kMeterGreen));
    EXPECT_TRUE(hasColor(loud, kMeterYellow));
    // An empty peak adds no mark, so the last fill is the red zone. It runs from the level's row
    // down to redRow itself, hence the + 1.
    EXPECT_EQ(loud.back(), (MeterFill{3, s.rowOf(3), kWidth - 3, s.redRow + 1, kMeterRed}));

    EXPECT_EQ(meterBarFills(s, 0, kMeterEmptyStep, true).back().top, s.rowOf(0));
    EXPECT_EQ(meterBarFills(s, 61, kMeterEmptyStep, true).back().top, s.rowOf(-1))
        << "an over level shows the full bar";
}

TEST(MeterArithmeticTest, OverPeakIsTheRedBlockAtTheTop) {
    const MeterScale s = meterScale(kWidth, kHeight);
    EXPECT_EQ(meterBarFills(s, 30, kMeterHeldOver, true).back(),
              (MeterFill{3, 2, kWidth - 3, 7, kMeterRed}));
}

TEST(MeterArithmeticTest, DisabledBarIsGreyWithTicksAndNoLevel) {
    const MeterScale s = meterScale(kWidth, kHeight);
    // Level and peak 3 would both reach the red zone on an enabled bar, so a colour that survives
    // disabling fails the loop below.
    const std::vector<MeterFill> fills = meterBarFills(s, 3, 3, false);
    for (const MeterFill& f : fills) {
        EXPECT_TRUE(f.color == kMeterGrey || f.color == kMeterWhite);
    }
    EXPECT_EQ(fills.back(), (MeterFill{3, 2, kWidth - 3, kHeight - 2, kMeterGrey}));
    EXPECT_EQ(std::count_if(fills.begin(), fills.end(),
                            [](const MeterFill& f) { return f.color == kMeterWhite; }),
              7);
}

TEST(MeterArithmeticTest, PeakHoldsThenFallsFasterAndFaster) {
    PeakHold hold;
    hold.onPeak(10, 40);
    std::vector<int> ticksPerStep;
    int ticks = 0;
    int held = hold.held();
    // ticks restarts at every drop, so the limit of 1000 bounds one step. A peak that stops
    // falling ends the loop and fails the size check instead of hanging the test.
    while (hold.held() != kMeterEmptyStep && ticks < 1000) {
        ++ticks;
        hold.onTick(40);
        if (hold.held() != held) {
            ticksPerStep.push_back(ticks);
            ticks = 0;
            held = hold.held();
        }
    }
    ASSERT_EQ(ticksPerStep.size(), 51u);  // -11 .. -60 and empty
    EXPECT_EQ(ticksPerStep[0], 50);       // 2000 ms
    EXPECT_EQ(ticksPerStep[1], 17);       // 680 ms
    EXPECT_EQ(ticksPerStep[2], 5);        // 200 ms
    for (std::size_t i = 3; i < ticksPerStep.size(); ++i) {
        EXPECT_EQ(ticksPerStep[i], 1) << i;
    }
}

TEST(MeterArithmeticTest, OverPeakHoldsThenFallsToZeroDb) {
    PeakHold hold;
    hold.onPeak(61, 40);
    EXPECT_EQ(hold.held(), kMeterHeldOver);
    // 49 ticks of 40 ms make 1960 ms, one tick short of the 2000 ms hold; the tick after the loop
    // drops the peak.
    for (int i = 0; i < 49; ++i) {
        hold.onTick(40);
    }
    EXPECT_EQ(hold.held(), kMeterHeldOver);
    hold.onTick(40);
    EXPECT_EQ(hold.held(), 0);
    hold.onPeak(20, 40);
    EXPECT_EQ(hold.held(), 0) << "a quieter peak does not replace the held one";
}

TEST(MeterArithmeticTest, LevelBlockPlaysEveryThirdTickThenHolds) {
    MeterLevelBlock block;
    for (int i = 0; i < 8; ++i) {
        block.levels[i] = static_cast<std::int8_t>(-6 * i);
    }
    LevelBlockPlayer player;
    player.start(block, 40);
    std::vector<int> shown;
    std::vector<int> atTick;
    for (int tick = 1; tick <= 40; ++tick) {
        const int step = player.onTick(40);
        if (step >= 0) {
            shown.push_back(step);
            atTick.push_back(tick);
        }
    }
    // levels[0] is missing from the list because onTick starts with levels[1], at tick 3, and
    // returns a negative value on ticks without a new level. The seven remaining levels, three
    // ticks apart, end at tick 21.
    EXPECT_EQ(shown, (std::vector<int>{6, 12, 18, 24, 30, 36, 42}));
    EXPECT_EQ(atTick, (std::vector<int>{3, 6, 9, 12, 15, 18, 21}));
    EXPECT_FALSE(player.playing());
}

TEST(MeterArithmeticTest, LampColours) {
    std::uint32_t color = 1;
    EXPECT_FALSE(meterLampColor(2, true, color));
    EXPECT_TRUE(meterLampColor(1, true, color));
    // The first argument is not the flags value that showLevel takes: 0 gives the red lamp here,
    // while the widget test below gets red with flags 1.
    EXPECT_EQ(color, kMeterGrey);
    meterLampColor(0, true, color);
    EXPECT_EQ(color, kMeterRed);
    meterLampColor(0, false, color);
    EXPECT_EQ(color, kMeterBlack);
}

using controlstest::ControlsTest;

QRgb pixel(QWidget* widget, int x, int y) {
    return widget->grab().toImage().pixel(x, y);
}

TEST_F(ControlsTest, MeterPaintsTheLevelAndTheLampAndIsGreyWhenDisabled) {
    controlstest::ControlsWindow& w = openWindow();
    VUMeterCtrl& meter = w.strip.meter;
    VUMeterProgressCtrl* bar = meter.bar();
    ASSERT_NE(bar, nullptr);
    const int bottom = bar->height() - 4;
    meter.showLevel(-3, -3, 1);
    EXPECT_EQ(pixel(bar, bar->width() / 2, bottom), qRgb(0, 255, 0));
    EXPECT_EQ(pixel(bar, bar->width() / 2, bar->scale().rowOf(3) + 1), qRgb(255, 0, 0));
    EXPECT_EQ(pixel(bar, 0, bar->height() - 3), qRgb(255, 255, 255)) << "scale tick";

    // The lamp follows the flags only while it is enabled.
    EXPECT_FALSE(meter.lampOn());
    meter.setLimiterState(ControlState::Enabled);
    meter.showLevel(-3, -3, 1);
    EXPECT_TRUE(meter.lampOn());
    EXPECT_EQ(pixel(meter.lamp(), 1, 1), qRgb(255, 0, 0));

    meter.setState(ControlState::Disabled);
    EXPECT_EQ(pixel(bar, bar->width() / 2, bottom), qRgb(220, 220, 220));
    meter.setState(ControlState::Hidden);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(meter.lamp()->isHidden());
}

TEST_F(ControlsTest, MeterPlaysALevelBlock) {
    controlstest::ControlsWindow& w = openWindow();
    VUMeterCtrl& meter = w.strip.meter;
    MeterLevelBlock block;
    for (int i = 0; i < 8; ++i) {
        block.levels[i] = static_cast<std::int8_t>(-6 * i);
    }
    block.peak = 0;
    meter.showLevelBlock(block);
    // The first level shows at once, before any tick, which is why the player itself begins its
    // reports with the second.
    EXPECT_EQ(meter.bar()->levelStep(), 0);
    EXPECT_EQ(meter.bar()->heldPeak(), 0);
    for (int tick = 0; tick < 3; ++tick) {
        meter.stepLevelBlock(40);
    }
    EXPECT_EQ(meter.bar()->levelStep(), 6);
    EXPECT_EQ(meter.bar()->heldPeak(), 0) << "playback leaves the held peak";
    // With the three ticks above this makes 63, far past tick 21, where the last level is
    // reported.
    for (int tick = 0; tick < 60; ++tick) {
        meter.stepLevelBlock(40);
    }
    EXPECT_EQ(meter.bar()->levelStep(), 42) << "the eighth level stays";
}

}  // namespace
