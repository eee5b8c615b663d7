#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, checks the formatting and
# runs every test. SANITIZE=address,undefined builds and runs the tests under sanitizers.
# Usage: scripts/test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build_dir="${1:-build-test}"
sanitize="${SANITIZE:-}"
build_type=RelWithDebInfo
[ -n "$sanitize" ] && build_type=Debug

# Formatting is part of the build's rules.
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h' '*.cc' 2>/dev/null || true)
if [ ${#sources[@]} -gt 0 ]; then
    clang-format --dry-run --Werror "${sources[@]}"
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DWERROR=ON \
    -DBUILD_FUZZERS=ON -DBUILD_GUI=ON -DSANITIZE="$sanitize" >/dev/null
cmake --build "$build_dir"

export VIPS_CONCURRENCY="${VIPS_CONCURRENCY:-2}"
if [ -n "$sanitize" ]; then
    # libvips, GLib and ImageMagick keep process-wide caches that they never free; leaks are
    # looked for in our code only.
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_odr_violation=0}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
