// The device list of the main window: a full fill of 5,000 devices (goal: at most 2 times a
// bare fill of the same rows, timed in the same loop: the fill's absolute time follows the
// machine) and a refresh of 5,000 and of 1,000 devices of which 1 % changed (goal: within one
// 16-ms frame),
// each through the page's own path (the browse copy, the rows made from it, the list brought
// up to date and painted). Each is timed in the same loop as its floor, the same work on a bare
// list: the same rows put into a bare list with their image and texts, the columns as wide as
// the texts (fill), or the changed rows' texts set in a bare list of the same rows (refresh),
// then painted. The ratio is the median of the
// iterations' own ratios (RatioOfPairs), so a fill slowed by another process now and then
// does not move it.
//
// Both are timed in the process's CPU time: all of the work runs on the window thread, so on a
// quiet machine that is the wall time, while on a loaded one the wall time also counts other
// processes' turns on the CPU (at a load of 12 on 8 cores, a refresh of 5,000 rows took 12 to
// 24 ms of wall time against 10 to 12 ms of CPU time), which no program could hold a goal
// against.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QIcon>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "bench/bench_ini.h"
#include "bench/qt_bench_main.h"
#include "bench/ratio_report.h"
#include "models/catalog.h"

namespace {

using Clock = ProcessCpuClock;

// `count` browse devices of the catalogue's models whose number is its own model id text;
// with `changed`, every hundredth device (1 %) has another name.
std::vector<BrowseDeviceInfo> browseDevices(int count, bool changed) {
    std::vector<std::string> models;
    for (const DeviceCatalogEntry& row : g_deviceCatalog) {
        if (!row.modelNumber.empty() && row.modelNumber[0] >= L'1' && row.modelNumber[0] <= L'9')
            models.emplace_back(row.modelNumber.begin(), row.modelNumber.end());
    }
    std::vector<BrowseDeviceInfo> devices;
    for (int i = 0; i < count; ++i) {
        std::string name = "device-" + std::to_string(i);
        if (changed && i % 100 == 50) name += "-renamed";
        devices.push_back(
            {name, name, 4, "Harbrook", models[static_cast<std::size_t>(i) % models.size()]});
    }
    return devices;
}

// The main dialog, shown, whose browse gives the devices of `lists` in turn, one list a call.
struct ListWindow {
    explicit ListWindow(std::vector<std::vector<BrowseDeviceInfo>> lists)
        : dialog(services(std::move(lists)), benchIni()) {
        dialog.create();
        dialog.killTimer(CHarbrookControllerDlg::kHousekeepingTimer);
        dialog.show();
        QApplication::processEvents();
    }
    ~ListWindow() { dialog.destroyWindow(); }

    static AppServices services(std::vector<std::vector<BrowseDeviceInfo>> lists) {
        AppServices made;
        made.browseDevices = [lists = std::move(lists), next = std::size_t{0}]() mutable {
            return lists[next++ % lists.size()];
        };
        return made;
    }

    DeviceInfoPage& page() { return dialog.deviceInfoPage(); }
    CHarbrookControllerDlg dialog;
};

// A bare list beside the program's, of the program's size, filled as a plain list of the same
// rows is: it keeps its own copy of the rows, and makes per row an item with the program's row
// image and the two texts, measuring each name and each new product text for the columns'
// widths. That is the kind of work the program's fill does (row copies, items, strings, icons,
// text measures) without the program's own part, so both follow a core's speed alike. Most of
// a fill is measuring texts: a floor of items and strings alone ran 1.8 times as fast on one
// core as on another where the fill ran 1.3 to 1.5 times as fast, so its ratio read the core.
struct BareList {
    explicit BareList(const QTreeWidget& beside) : image(beside.topLevelItem(0)->icon(0)) {
        list.setColumnCount(3);
        list.resize(beside.size());
        list.show();
    }
    void fill(const std::vector<BrowseDeviceInfo>& devices) {
        rows = devices;
        const QFontMetrics metrics(list.font());
        QHash<QString, int> productWidths;
        int nameWidth = 0;
        int productWidth = 0;
        for (const BrowseDeviceInfo& device : rows) {
            auto* row = new QTreeWidgetItem(&list);
            const QString name = QString::fromStdString(device.name);
            const QString product = QString::fromStdString(device.modelIdText);
            row->setIcon(0, image);
            row->setText(1, name);
            row->setText(2, product);
            nameWidth = std::max(nameWidth, metrics.horizontalAdvance(name));
            auto known = productWidths.find(product);
            if (known == productWidths.end())
                known = productWidths.insert(product, metrics.horizontalAdvance(product));
            productWidth = std::max(productWidth, *known);
        }
        list.setColumnWidth(1, nameWidth);
        list.setColumnWidth(2, productWidth);
    }
    QIcon image;
    std::vector<BrowseDeviceInfo> rows;
    QTreeWidget list;
};

bool painted() {
    QApplication::processEvents();
    return true;
}

void BM_DeviceListFill5000(benchmark::State& state) {
    constexpr int kDevices = 5000;
    const std::vector<BrowseDeviceInfo> devices = browseDevices(kDevices, false);
    ListWindow window({devices});
    window.page().refreshDeviceList();
    BareList bare(*window.page().list().widget());
    RatioOfPairs ratio;
    for (auto _ : state) {
        window.page().clearList();
        bare.list.clear();
        painted();
        const Clock::time_point start = Clock::now();
        window.page().refreshDeviceList();
        painted();
        const Clock::time_point middle = Clock::now();
        bare.fill(devices);
        painted();
        const Clock::time_point end = Clock::now();
        if (window.page().list().rowCount() != kDevices) {
            state.SkipWithError("rows missing");
            return;
        }
        const double program = std::chrono::duration<double>(middle - start).count();
        state.SetIterationTime(program);
        ratio.add(program, std::chrono::duration<double>(end - middle).count());
    }
    if (ratio.report(state)) state.SetItemsProcessed(state.iterations() * kDevices);  // rows
}

// Each refresh finds 1 % of the rows renamed against the one before.
void refresh(benchmark::State& state, int devices) {
    const std::vector<BrowseDeviceInfo> before = browseDevices(devices, false);
    const std::vector<BrowseDeviceInfo> after = browseDevices(devices, true);
    ListWindow window({before, after});
    window.page().refreshDeviceList();
    BareList bare(*window.page().list().widget());
    bare.fill(before);
    painted();
    bool renamed = false;
    measureAgainstFloor<Clock>(
        state,
        [&] {
            window.page().refreshDeviceList();
            return painted();
        },
        [&] {
            renamed = !renamed;
            const std::vector<BrowseDeviceInfo>& now = renamed ? after : before;
            for (int i = 50; i < devices; i += 100) {
                bare.list.topLevelItem(i)->setText(
                    1, QString::fromStdString(now[static_cast<std::size_t>(i)].name));
            }
            return painted() && window.page().list().rowCount() == devices;
        },
        "rows missing");
    state.SetItemsProcessed(state.iterations() * devices);  // rows
}

void BM_DeviceListRefresh5000(benchmark::State& state) {
    refresh(state, 5000);
}

void BM_DeviceListRefresh1000(benchmark::State& state) {
    refresh(state, 1000);
}

// Fills enough for a steady median of the pairs (about 0.1 s each).
BENCHMARK(BM_DeviceListFill5000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(quickBenchmarkRun() ? 1 : 15);
BENCHMARK(BM_DeviceListRefresh5000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DeviceListRefresh1000)->Unit(benchmark::kMillisecond)->UseManualTime();

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "device list refresh, 5,000 rows, 1 % changed, < 16 ms", .benchmark = "BM_DeviceListRefresh5000/manual_time", .counter = "items_per_second", .atLeast = 5000 / 0.016},
    {.goal = "device list refresh, 1,000 rows, 1 % changed, < 16 ms", .benchmark = "BM_DeviceListRefresh1000/manual_time", .counter = "items_per_second", .atLeast = 1000 / 0.016},
    {.goal = "device list fill, 5,000 rows, <= 2x a bare fill", .benchmark = "BM_DeviceListFill5000/manual_time", .atMost = 2.0},
    {.goal = "device list refresh, 5,000 rows, against the changed rows' texts set", .benchmark = "BM_DeviceListRefresh5000/manual_time"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarksWithGoals(argc, argv, kGoals);
}
