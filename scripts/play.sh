#!/usr/bin/env bash
# Sets up, builds, assembles the game folder and starts the game from it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "${BUILD_DIR:-$root/build}/game"
exec ./ProtoVartija
