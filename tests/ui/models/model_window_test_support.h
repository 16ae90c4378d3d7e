#pragma once

// What the tests of the per-model windows share: a window stack with simulated devices, opening
// a window of one class on a simulated device until its link is up, and screenshots written to
// the build folder for review.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include "tests/ui/devicebase/device_window_stack.h"
#include "tests/ui/framework/screenshot.h"

namespace devicewindowtest {

template <class Window>
class ModelWindowTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    Window& openConnected(SimulatedDevice& simulated) { return openOn(env.deviceFor(simulated)); }

    // Opens a window on the program's device object until its link is up.
    Window& openOn(HarbrookDevice& device) {
        Window& window = env.open<Window>(device);
        EXPECT_TRUE(
            processEventsUntil([&] { return linkStateOf(*window.device) == LinkConnected; }));
        return window;
    }

    // A simulated device that reports capability bits (addDevice reports none).
    SimulatedDevice& addDevice(const wchar_t* name, const wchar_t* model,
                               std::uint32_t capabilities, FirmwareVersion firmware = {2, 1, 0}) {
        SimulatedDevice::Config config;
        config.name = name;
        config.model = model;
        config.facts.capabilities = capabilities;
        config.facts.firmware = firmware;
        env.stack.devices.push_back(std::make_unique<SimulatedDevice>(env.stack.service, config));
        return *env.stack.devices.back();
    }

    DeviceWindowStack env;
};

}  // namespace devicewindowtest
