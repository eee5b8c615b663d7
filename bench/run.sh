#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmark entry point; see bench/README.md.
#   bench/run.sh [--files N] [--suite jpeg|png|tiff|all] [--runs N] [--wait-idle SECONDS]
# Our binary: $KESTRANE_RESIZE, else build-bench/bin/kestrane-resize, else build/bin/kestrane-resize.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec python3 "$here/bench.py" "$@"
