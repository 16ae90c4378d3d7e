// Level meters: one 40-ms step of a window with 64 meters (new readings, the peaks' fall and
// the repaint, offscreen), as CPU time per step against the 40-ms budget, and against a floor
// timed in the same loop: filling the same meter area with one colour.

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <vector>

#include "bench/qt_bench_main.h"
#include "bench/ratio_report.h"
#include "ui/controls/vu_meter.h"

namespace {

constexpr int kMeters = 64;
constexpr int kMeterWidth = 14;
constexpr int kMeterHeight = 136;
constexpr int kTickMs = 40;

void BM_PaintMeters64Step(benchmark::State& state) {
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

    // The floor: the meters' pixels filled once each, into an image.
    QImage image(kMeterWidth * 16, kMeterHeight * 4, QImage::Format_RGB32);
    int step = 0;
    const double perStep = measureAgainstFloor<ProcessCpuClock>(
        state,
        [&] {
            for (int i = 0; i < kMeters; ++i) {
                // A level that sweeps the scale, each meter at its own phase; a fresh peak now
                // and then.
                const int level = -((step * 3 + i * 7) % 64);
                meters[static_cast<std::size_t>(i)]->setLevel(meterLevelStep(level),
                                                              meterPeakStep(level + 2));
                meters[static_cast<std::size_t>(i)]->decayPeak(kTickMs);
            }
            window.repaint();
            return true;
        },
        [&] {
            QPainter painter(&image);
            painter.fillRect(image.rect(), (step++ & 1) != 0 ? Qt::black : Qt::green);
            return true;
        },
        "");
    state.counters["budget_fraction"] = perStep / (kTickMs / 1000.0);
}
BENCHMARK(BM_PaintMeters64Step)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarksWithGoals(argc, argv, {});
}
