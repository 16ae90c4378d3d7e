#pragma once

// What the tests of the flat device windows share: a fixture that opens a window of one class
// on a new simulated device and waits until it is connected, the window's controls by id, and
// the screenshots written to the build folder for review.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <memory>
#include <string>

#include "tests/ui/devicebase/device_window_stack.h"
#include "tests/ui/framework/screenshot.h"

namespace devicewindowtest {

inline QComboBox* combo(const DialogCore& window, int id) {
    return qobject_cast<QComboBox*>(window.item(id));
}

inline QAbstractButton* button(const DialogCore& window, int id) {
    return qobject_cast<QAbstractButton*>(window.item(id));
}

inline std::string modelText(const wchar_t* model) {
    return QString::fromWCharArray(model).toStdString();
}

template <class Window>
class FlatWindowTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }

    // A new simulated device of the model, each with a name of its own (the stand-in finds
    // devices by name).
    SimulatedDevice& addDevice(const wchar_t* model, FirmwareVersion firmware = {2, 1, 0}) {
        SimulatedFacts facts;
        facts.firmware = firmware;
        return addDeviceWithFacts(model, facts);
    }

    SimulatedDevice& addDeviceWithFacts(const wchar_t* model, const SimulatedFacts& facts) {
        SimulatedDevice::Config config;
        config.name = L"sim-" + std::to_wstring(++opened) + L"-" + model;
        config.model = model;
        config.facts = facts;
        env.stack.devices.push_back(std::make_unique<SimulatedDevice>(env.stack.service, config));
        simulated = env.stack.devices.back().get();
        return *simulated;
    }

    // Opens a window of class W on the last added device and waits until the first exchange
    // is done.
    template <class W>
    W& openConnectedAs() {
        W& window = env.open<W>(env.deviceFor(*simulated));
        EXPECT_TRUE(
            processEventsUntil([&] { return linkStateOf(*window.device) == LinkConnected; }));
        processPendingEvents();
        return window;
    }

    Window& openConnected() { return openConnectedAs<Window>(); }

    Window& openConnected(const wchar_t* model, FirmwareVersion firmware = {2, 1, 0}) {
        addDevice(model, firmware);
        return openConnected();
    }

    // Chooses an option of a combo box as the user does.
    static void choose(DialogCore& window, int id, int index) {
        combo(window, id)->setCurrentIndex(index);
        window.OnCommand(id, ControlNotify::SelectionChanged);
    }

    // Clicks a button as the user does: a radio button gets checked, a check box flips.
    static void click(DialogCore& window, int id) {
        QAbstractButton* control = button(window, id);
        if (control->autoExclusive()) {
            control->setChecked(true);
        } else if (control->isCheckable()) {
            control->toggle();
        }
        window.OnCommand(id, ControlNotify::Clicked);
    }

    DeviceWindowStack env;
    SimulatedDevice* simulated = nullptr;
    int opened = 0;
};

}  // namespace devicewindowtest
