// DeviceDlgXBeam against a simulated xBeam: a meter packet of eight channels moves bars 1 to 8
// and leaves 9 to 16 as they were; the held peaks fall on the timer's ticks.

#include "ui/models/device_dlg_xbeam.h"

#include <gtest/gtest.h>

#include "tests/ui/models/model_window_test_support.h"

namespace devicewindowtest {
namespace {

constexpr std::uint32_t kCapabilityVuMeter = 0x10;

class DeviceDlgXBeamTest : public ModelWindowTest<DeviceDlgXBeam> {};

TEST_F(DeviceDlgXBeamTest, PacketsMoveTheBarsOfTheirChannels) {
    SimulatedDevice& simulated = addDevice(L"sim-xbeam", L"xBeam", kCapabilityVuMeter);
    DeviceDlgXBeam& window = openConnected(simulated);
    processPendingEvents();
    std::vector<MeterEntry> entries;
    for (std::uint8_t k = 0; k < 8; ++k) {
        const int level = -6 - 6 * k;
        entries.push_back(
            {k, static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level + 3), 0});
    }
    simulated.sendMeters(entries);
    VUMeterProgressCtrl* last = window.meters[7].bar();
    ASSERT_TRUE(processEventsUntil([&] { return last->levelStep() == meterLevelStep(-48); }));
    EXPECT_EQ(window.meters[0].bar()->levelStep(), meterLevelStep(-6));
    for (std::size_t k = 8; k < window.meters.size(); ++k) {
        EXPECT_EQ(window.meters[k].bar()->levelStep(), kMeterEmptyStep) << k;
    }
    saveScreenshot(window, "device_xbeam");

    // The held peak falls once its hold time is over.
    const int held = window.meters[0].bar()->heldPeak();
    ASSERT_TRUE(
        processEventsUntil([&] { return window.meters[0].bar()->heldPeak() != held; }, 5000));
}

}  // namespace
}  // namespace devicewindowtest
