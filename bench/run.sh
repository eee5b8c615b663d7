#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmark entry point; see bench/README.md.
#   bench/run.sh [--suite NAME[,NAME...]|all] [--files N] [--count SUITE=N] [--runs N] [--quick]
#                [--routes] [--sizes [--sizes-cli ARGS]] [--report] [--wait-idle SECONDS]
# Our binaries: $KESTRANE_RESIZE, else build-bench/bin/kestrane-resize, else build/bin/kestrane-resize;
# $KESTRANE_ENGINE_LOOP, else build-bench/bench/kestrane-engine-loop, else build/bench/....
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec python3 "$here/bench.py" "$@"
