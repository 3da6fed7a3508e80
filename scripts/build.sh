#!/usr/bin/env bash
# Configures and builds everything into ./build; arguments go to CMake's
# configure step (e.g. -DOLVEX_BUILD_TESTS=OFF builds the programs alone).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build
