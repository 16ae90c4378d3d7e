#pragma once

// The main of a benchmark program that makes windows: an offscreen QApplication (unless
// QT_QPA_PLATFORM says otherwise) around the benchmarks and their goals, with a runtime folder
// of its own when the environment names none. The application lives in main, so that it ends
// before the program's static objects.

#include <QApplication>
#include <span>

#include "bench/private_folder.h"
#include "bench/ratio_report.h"

inline int runWindowBenchmarksWithGoals(int argc, char** argv,
                                        std::span<const BenchmarkGoal> goals) {
    runWithFixedAddressLayout(argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const RuntimeFolder runtime;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    return runBenchmarksWithGoals(argc, argv, goals);
}
