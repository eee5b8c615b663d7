#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate without an error, a warning or a hint.
# Usage: validate-desktop-entry.sh DESKTOP_FILE
set -uo pipefail
if ! command -v desktop-file-validate >/dev/null; then
    echo "skipped: desktop-file-validate is not installed (package desktop-file-utils)"
    exit 77
fi
output="$(desktop-file-validate "$1" 2>&1)"
status=$?
if [ $status -ne 0 ] || [ -n "$output" ]; then
    echo "$output"
    echo "desktop-file-validate found faults in $1 (status $status)"
    exit 1
fi
