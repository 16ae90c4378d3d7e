// Level meters: one 40-ms step of a window with 64 meters (new readings, the peaks' fall and
// the repaint, offscreen), as CPU time per step against the 40-ms budget, and against a floor
// measured in the same run: filling the same meter area with one colour.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <ctime>
#include <vector>

#include "ui/controls/vu_meter.h"

namespace {

constexpr int kMeters = 64;
constexpr int kMeterWidth = 14;
constexpr int kMeterHeight = 136;
constexpr int kTickMs = 40;
constexpr double kBudgetNs = kTickMs * 1e6;

QApplication& application() {
    static int argc = 1;
    static char name[] = "ui_controls_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

double cpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The floor: the meters' pixels filled once each, into an image, per step.
double floorNsPerStep(int steps) {
    QImage image(kMeterWidth * 16, kMeterHeight * 4, QImage::Format_RGB32);
    const double start = cpuNs();
    for (int i = 0; i < steps; ++i) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), (i & 1) != 0 ? Qt::black : Qt::green);
    }
    return (cpuNs() - start) / steps;
}

void BM_PaintMeters64Step(benchmark::State& state) {
    application();
    QWidget window;
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(2);
    std::vector<VUMeterProgressCtrl*> meters;
    for (int i = 0; i < kMeters; ++i) {
        auto* meter = new VUMeterProgressCtrl(&window);
        meter->setFixedSize(kMeterWidth, kMeterHeight);
        grid->addWidget(meter, i / 16, i % 16);
        meters.push_back(meter);
    }
    window.show();
    QApplication::processEvents();
    for (VUMeterProgressCtrl* meter : meters) {
        meter->setUpScale();
    }

    int step = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = cpuNs();
        for (int i = 0; i < kMeters; ++i) {
            // A level that sweeps the scale, each meter at its own phase; a fresh peak now
            // and then.
            const int level = -((step * 3 + i * 7) % 64);
            meters[static_cast<std::size_t>(i)]->setLevel(meterLevelStep(level),
                                                          meterPeakStep(level + 2));
            meters[static_cast<std::size_t>(i)]->decayPeak(kTickMs);
        }
        window.repaint();
        cpu += cpuNs() - start;
        ++step;
    }
    const double perStep = cpu / static_cast<double>(state.iterations());
    const double floor = floorNsPerStep(200);
    state.counters["cpu_us_per_step"] = perStep / 1e3;
    state.counters["budget_fraction"] = perStep / kBudgetNs;
    state.counters["floor_us"] = floor / 1e3;
    state.counters["vs_floor"] = perStep / floor;
}
BENCHMARK(BM_PaintMeters64Step)->Unit(benchmark::kMicrosecond);

}  // namespace
