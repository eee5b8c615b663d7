#!/usr/bin/env bash
# Installs what is missing, builds Kestrane in Release mode and starts it. Until the desktop
# window exists, starting it shows the command line's help.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DBUILD_FUZZERS=OFF >/dev/null
cmake --build build
exec ./build/cli/kestrane-resize --help
