// The main of a benchmark program without goals: it fails when a benchmark does.
#include "bench/ratio_report.h"

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, {});
}
