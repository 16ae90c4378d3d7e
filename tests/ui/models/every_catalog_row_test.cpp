// Every catalogue row, one parameterised test: the device-window factory makes the row's
// window for a simulated device of that model, from the row's template, and the window opens
// with its controls. That each window reaches its device is the business of the window's own
// tests; a model without a window (the fallback) is the application's test.
//
// Each window, once its first exchange with the device is done, is written as a screenshot
// (every page of a sheet window) to screenshots/catalog/. With VELMORA_SCREENSHOT_REFERENCE
// set to a folder of such screenshots, each is also compared pixel by pixel with the one of the
// same name there: the check that a change to how windows are written changes nothing a user
// sees.

#include <gtest/gtest.h>

#include <QImage>
#include <cctype>
#include <cstdlib>
#include <string>

#include "models/catalog.h"
#include "tests/ui/devicebase/device_window_stack.h"
#include "tests/ui/framework/screenshot.h"
#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/models/device_window_factory.h"

namespace devicewindowtest {
namespace {

std::string rowName(const testing::TestParamInfo<int>& info);

// Writes the screenshot and, with a reference folder given, compares it with the reference.
void checkScreenshot(QWidget& window, const QString& name) {
    saveScreenshot(window, name);
    const char* reference = std::getenv("VELMORA_SCREENSHOT_REFERENCE");
    if (reference == nullptr || *reference == '\0') return;
    const QImage before(QString::fromUtf8(reference) + QLatin1Char('/') + name +
                        QStringLiteral(".png"));
    const QImage after = window.grab().toImage();
    ASSERT_FALSE(before.isNull()) << name.toStdString() << ": no reference";
    EXPECT_EQ(before.convertToFormat(after.format()), after)
        << name.toStdString() << " differs from its reference";
}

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

    // Events are switched on last in the first exchange; the 200-ms step then moves the
    // settings into the windows. The stand-in service refuses the 8577A-02's whole
    // configuration (two engines, too large for one packet), so its link never comes up there.
    if ((entry.options & OptionHttpApi) == 0 && model != L"8577A-02") {
        EXPECT_TRUE(processEventsUntil([&] { return device.notificationsEnabled.load() != 0; }));
    }
    QElapsedTimer settle;
    settle.start();
    processEventsUntil([&] { return settle.elapsed() >= 600; });
    const QString name = QStringLiteral("catalog/") + QString::fromStdString(rowName({row, 0}));
    auto* sheet = dynamic_cast<DeviceBaseSheetDlg*>(window);
    if (sheet == nullptr) {
        checkScreenshot(*window, name);
        return;
    }
    for (int page = 0; page < sheet->sheet().count(); ++page) {
        sheet->sheet().setCurrentIndex(page);
        settle.restart();
        processEventsUntil([&] { return settle.elapsed() >= 300; });
        checkScreenshot(*window, name + QStringLiteral("_page") + QString::number(page));
    }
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
