#!/usr/bin/env bash
# Installs what is missing, builds Kestrane in Release mode and starts the window. Files and
# folders given as arguments are added to its list.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DBUILD_FUZZERS=OFF >/dev/null
cmake --build build
exec ./build/bin/kestrane "$@"
