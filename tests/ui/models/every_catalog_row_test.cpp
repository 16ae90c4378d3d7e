// Every catalogue row, one parameterised test: the device-window factory makes the row's
// window for a simulated device of that model, from the row's template, and the window opens
// with its controls. That each window reaches its device is the business of the window's own
// tests; a model without a window (the fallback) is the application's test.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "models/catalog.h"
#include "tests/ui/devicewindow/device_window_stack.h"
#include "ui/models/device_window_factory.h"

namespace devicewindowtest {
namespace {

class EveryCatalogRow : public testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }
    void TearDown() override { setDeviceWindowContext(nullptr, {}); }

    DeviceWindowStack env;
};

TEST_P(EveryCatalogRow, MakesAndOpensItsWindow) {
    const int row = GetParam();
    const DeviceCatalogEntry& entry = g_deviceCatalog[static_cast<std::size_t>(row)];
    const std::wstring model(entry.modelNumber);
    SimulatedDevice& simulated =
        env.stack.addDevice(L"sim-row-" + std::to_wstring(row), model, {9, 9, 0});
    // HTTP-API models are not served by the ConMon stand-in: not subscribed there.
    HarbrookDevice& device = env.deviceFor(simulated, (entry.options & OptionHttpApi) == 0);
    // A model number found on an earlier row (QRT-01 twice) is served by that row's window.
    ASSERT_LE(findCatalogIndex(device.modelNumber), row);
    setDeviceWindowContext(&env.page, env.page.callback());

    HBBaseDlg* made = createDeviceDlg(simulated.identity(), &device, entry.windowTemplateId);
    ASSERT_NE(made, nullptr) << "row " << row << " falls back";
    EXPECT_TRUE(hasDeviceWindow(simulated.identity()));
    auto* window = dynamic_cast<DeviceBaseDlg*>(made);
    ASSERT_NE(window, nullptr);
    env.page.add(&device, window);
    env.windows.push_back(window);
    EXPECT_EQ(window->templateId(), entry.windowTemplateId);
    ASSERT_TRUE(window->create());
    window->show();
    processPendingEvents();
    EXPECT_EQ(window->device, &device);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->clientWidget()->childrenRect().isEmpty()) << "an empty window";
}

std::string rowName(const testing::TestParamInfo<int>& info) {
    std::string name = "Row" + std::to_string(info.param) + "_";
    for (const wchar_t c : g_deviceCatalog[static_cast<std::size_t>(info.param)].modelNumber) {
        name += std::isalnum(static_cast<int>(c)) != 0 ? static_cast<char>(c) : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Catalog, EveryCatalogRow, testing::Range(0, kDeviceCatalogSize), rowName);

}  // namespace
}  // namespace devicewindowtest
