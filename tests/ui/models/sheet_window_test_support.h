// What the sheet-window tests share: the link's waits, screenshots into the build folder, the
// combo box of a page, an option's index by value, the sheet's tabs, and opening a window of
// class W on a new simulated device (of a firmware, reporting capability bits) once its link
// is up and its firmware known (the version rules have run then).
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QString>
#include <initializer_list>

#include "tests/ui/devicebase/device_window_stack.h"
#include "tests/ui/framework/screenshot.h"
#include "ui/devicebase/device_base_sheet_dlg.h"

namespace devicewindowtest {

// The program's own waits for the link (a 7-s reply, a 4-s subscription), not the stack's
// short ones: a window sends its first query once, and a loaded machine may answer it later
// than a short wait allows, which would leave the window unconnected.
inline ConMonAPI::Settings sheetLinkSettings() {
    return {};
}

inline QComboBox* combo(const PropertyPage& page, int id) {
    return qobject_cast<QComboBox*>(page.item(id));
}

// The option index of a value of a setting; -1 when no option has it.
inline int optionIndexOf(const HBSettingsList& list, int id, int value) {
    for (int k = 0; k < list.getOptionCount(id); ++k) {
        if (list.getOptionValue(id, k) == value) return k;
    }
    return -1;
}

// The sheet shows these tabs, in order, and its first page is the active one.
inline void expectTabs(DeviceBaseSheetDlg& window, std::initializer_list<const char*> tabs) {
    ASSERT_EQ(window.sheet().pageCount(), static_cast<int>(tabs.size()));
    EXPECT_EQ(window.sheet().activeIndex(), 0);
    int index = 0;
    for (const char* tab : tabs) {
        EXPECT_EQ(window.sheet().tabText(index++), QString::fromUtf8(tab));
    }
}

template <class W>
W& openSheetWindow(DeviceWindowStack& env, SimulatedDevice*& simulated, const std::wstring& name,
                   const std::wstring& model, FirmwareVersion firmware = {2, 1, 0},
                   std::uint32_t capabilities = 0) {
    simulated = &env.stack.addDevice(name, model, firmware, capabilities);
    HarbrookDevice& device = env.deviceFor(*simulated);
    W& window = env.open<W>(device);
    EXPECT_TRUE(processEventsUntil([&] { return linkStateOf(device) == LinkConnected; }));
    EXPECT_TRUE(
        processEventsUntil([&] { return device.getFirmwareVersion().version == firmware; }));
    processPendingEvents();
    return window;
}

}  // namespace devicewindowtest
