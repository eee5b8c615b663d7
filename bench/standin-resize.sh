#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Stand-in with the kestrane-resize command line, for checking the harness without our binary:
#   KESTRANE_RESIZE=bench/standin-resize.sh bench/run.sh --files 2
# It runs `vips thumbnail` once per file, so its numbers say nothing about our tool.
set -euo pipefail
width=0 height=0 quality=80 out="" strip=""
files=()
while [ $# -gt 0 ]; do
    case "$1" in
    --scale) [ "$2" = fit ] || { echo "stand-in: only --scale fit" >&2; exit 2; }; shift 2 ;;
    --width) width=$2; shift 2 ;;
    --height) height=$2; shift 2 ;;
    --quality) quality=$2; shift 2 ;;
    --strip) strip=",strip"; shift ;;
    --jobs) shift 2 ;;
    --unit) [ "$2" = px ] || { echo "stand-in: only --unit px" >&2; exit 2; }; shift 2 ;;
    -o) out=$2; shift 2 ;;
    -*) echo "stand-in: unknown option $1" >&2; exit 2 ;;
    *) files+=("$1"); shift ;;
    esac
done
[ -n "$out" ] && [ "$width" -gt 0 ] && [ "$height" -gt 0 ] || { echo "stand-in: need -o, --width, --height" >&2; exit 2; }
for f in "${files[@]}"; do
    name=$(basename "$f")
    case "$name" in
    *.jpg | *.jpeg | *.webp) opts="[Q=$quality$strip]" ;;
    *) opts="${strip:+[strip]}" ;;
    esac
    vips thumbnail "$f" "$out/$name$opts" "$width" --height "$height"
done
