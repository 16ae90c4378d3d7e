#!/usr/bin/env bash
# Installs the dependencies, builds Velmora and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/install-deps.sh"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)" --target velmora
exec build/release/app/velmora "$@"
