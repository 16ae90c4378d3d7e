#!/usr/bin/env bash
# Installs the dependencies, builds Velmora and runs every test.
#   scripts/test.sh            release build with warnings as errors
#   scripts/test.sh sanitize   the same tests under AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-release}"
"$PWD/scripts/install-deps.sh"

case "$kind" in
    release)  dir=build/release;  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    sanitize) dir=build/sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCHMARKS=OFF) ;;
    *) echo "usage: $0 [release|sanitize]" >&2; exit 2 ;;
esac

jobs="$(nproc)"
cmake -S . -B "$dir" -G Ninja -DVELMORA_WERROR=ON "${flags[@]}"
cmake --build "$dir" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
