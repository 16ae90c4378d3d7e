// The main window: from construction to a shown main dialog, and a device list of 1,000
// devices: the first fill and one refresh (goal: a refresh within one 16-ms frame, at least
// 62.5 refreshes of 1,000 rows a second), each against a floor measured in the same run: a bare
// dialog with a bare list shown, and 1,000 rows of three texts put into a bare list.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "bench/ratio_report.h"
#include "files/ini_file.h"
#include "models/catalog.h"

namespace {

constexpr int kDevices = 1000;

// A data folder of the benchmark's own, so no user file is read or written.
IniFile& benchIni() {
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/velmora-app-bench-XXXXXX";
        const std::filesystem::path made = ::mkdtemp(pattern);
        ::setenv("XDG_DATA_HOME", made.c_str(), 1);
        return made;
    }();
    static IniFile ini(L"Velmora.ini");
    return ini;
}

// 1,000 browse devices of the catalogue's models whose number is its own model id text.
std::vector<BrowseDeviceInfo> browseDevices() {
    std::vector<std::string> models;
    for (const DeviceCatalogEntry& row : g_deviceCatalog) {
        if (!row.modelNumber.empty() && row.modelNumber[0] >= L'1' && row.modelNumber[0] <= L'9') {
            models.emplace_back(row.modelNumber.begin(), row.modelNumber.end());
        }
    }
    std::vector<BrowseDeviceInfo> devices;
    for (int i = 0; i < kDevices; ++i) {
        const std::string name = "device-" + std::to_string(i);
        devices.push_back(
            {name, name, 4, "Harbrook", models[static_cast<std::size_t>(i) % models.size()]});
    }
    return devices;
}

void BM_BareDialogShown(benchmark::State& state) {
    for (auto _ : state) {
        auto* dialog = new QDialog;
        auto* layout = new QVBoxLayout(dialog);
        auto* list = new QTreeWidget(dialog);
        list->setHeaderLabels({"ID", "Device Name", "Product Type"});
        layout->addWidget(list);
        dialog->show();
        QApplication::processEvents();
        delete dialog;
    }
}

void BM_StartupToShownMainDialog(benchmark::State& state) {
    IniFile& ini = benchIni();
    for (auto _ : state) {
        auto* dialog = new CHarbrookControllerDlg({}, ini);
        dialog->create();
        dialog->show();
        QApplication::processEvents();
        state.PauseTiming();
        dialog->killTimer(CHarbrookControllerDlg::kHousekeepingTimer);
        delete dialog;
        state.ResumeTiming();
    }
}

void BM_BareListFill1000(benchmark::State& state) {
    QTreeWidget list;
    list.setColumnCount(3);
    list.resize(600, 400);
    list.show();
    const std::vector<BrowseDeviceInfo> devices = browseDevices();
    for (auto _ : state) {
        list.clear();
        for (const BrowseDeviceInfo& device : devices) {
            auto* row = new QTreeWidgetItem(&list);
            row->setText(1, QString::fromStdString(device.name));
            row->setText(2, QString::fromStdString(device.modelIdText));
        }
        QApplication::processEvents();
    }
}

// The browse rows, with the first device renamed on every other call: each refresh finds a
// changed list and rebuilds the rows (an unchanged list keeps them).
AppServices listServices() {
    AppServices services;
    services.browseDevices = [] {
        static int calls = 0;
        std::vector<BrowseDeviceInfo> devices = browseDevices();
        if (++calls % 2 == 0) devices.front().name += "-renamed";
        return devices;
    };
    return services;
}

struct ListWindow {
    ListWindow() : dialog(listServices(), benchIni()) {
        dialog.create();
        dialog.killTimer(CHarbrookControllerDlg::kHousekeepingTimer);
        dialog.show();
        QApplication::processEvents();
    }
    ~ListWindow() { dialog.destroyWindow(); }
    CHarbrookControllerDlg dialog;
};

void BM_DeviceListFill1000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            ListWindow window;
            state.ResumeTiming();
            window.dialog.deviceInfoPage().refreshDeviceList();
            QApplication::processEvents();
            state.PauseTiming();
            if (window.dialog.deviceInfoPage().list().rowCount() != kDevices)
                state.SkipWithError("rows missing");
        }
        state.ResumeTiming();
    }
}

void BM_DeviceListRefresh1000(benchmark::State& state) {
    ListWindow window;
    window.dialog.deviceInfoPage().refreshDeviceList();
    for (auto _ : state) {
        window.dialog.deviceInfoPage().refreshDeviceList();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);  // rows
}

BENCHMARK(BM_BareDialogShown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupToShownMainDialog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareListFill1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeviceListFill1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeviceListRefresh1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "start-up to the main dialog against a bare dialog", .benchmark = "BM_StartupToShownMainDialog/real_time", .floor = "BM_BareDialogShown/real_time"},
    {.goal = "device list fill, 1,000 rows, against a bare fill", .benchmark = "BM_DeviceListFill1000/real_time", .floor = "BM_BareListFill1000/real_time"},
    {.goal = "device list refresh, 1,000 rows, < 16 ms", .benchmark = "BM_DeviceListRefresh1000/real_time", .counter = "items_per_second", .atLeast = kDevices / 0.016},
};
// clang-format on

}  // namespace

// The application is made here, so it ends before the static objects do.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    return runBenchmarksWithGoals(argc, argv, kGoals);
}
