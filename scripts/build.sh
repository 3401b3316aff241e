#!/usr/bin/env bash
# Configures and builds everything into one build folder (BUILD_DIR, default ./build).
# PV_WERROR=1 turns warnings into errors; PV_SANITIZE=1 builds with ASan and UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DPV_WERROR="${PV_WERROR:-OFF}" -DPV_SANITIZE="${PV_SANITIZE:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)"
