#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The zsh and fish completions of kestrane-resize: their syntax, and what each shell offers for a
# table of command lines, in a folder of a few files and with a stand-in kestrane-resize that
# lists presets. A shell that is not installed is skipped (all of them: the test is skipped).
# Usage: shells_test.sh COMPLETIONS_FOLDER
set -u

folder=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
failures=0
tested=0
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files/out" "$work/files/web" "$work/bin" "$work/failing"
touch "$work/files/photo one.jpg" "$work/files/scan.TIF" "$work/files/notes.txt" \
    "$work/files/run.journal"
printf '%s\n' '#!/bin/sh' "printf '%s\\n' 'My Preset' 'It'\\''s \"big\"' 'Web'" \
    >"$work/bin/kestrane-resize"
printf '%s\n' '#!/bin/sh' 'echo "cannot read the presets" >&2' 'exit 1' \
    >"$work/failing/kestrane-resize"
chmod +x "$work/bin/kestrane-resize" "$work/failing/kestrane-resize"
cd "$work/files" || exit 1
export PATH="$work/bin:$PATH"

# check SHELL EXPECTED LINE: EXPECTED lists the completions, sorted and separated by "|", as the
# shell inserts them (fish: its words without descriptions).
check()
{
    local shell=$1 expected=$2 line=$3 got
    if [[ $shell == zsh ]]; then
        got=$(zsh -f "$here/zsh_complete.zsh" "$folder" "$line" 2>&1)
    else
        got=$(fish --no-config -c "source $(printf '%q' "$folder/kestrane-resize.fish")
            complete -C$(printf '%q' "$line")" 2>&1 | cut -f1)
    fi
    got=$(printf '%s\n' "$got" | sed 's:/$::' | LC_ALL=C sort -u | paste -sd '|')
    [[ $got == "$expected" ]] || fail "$shell '$line': expected [$expected], got [$got]"
}

if command -v zsh >/dev/null; then
    tested=1
    zsh -n "$folder/_kestrane-resize" || fail "zsh -n _kestrane-resize"
    check zsh '--scale' 'kestrane-resize --sca'
    check zsh 'cover|cover-crop|crop|fit|fit-height|fit-width|stretch' 'kestrane-resize --scale '
    check zsh 'cover|cover-crop' 'kestrane-resize --scale=co'
    check zsh 'cm|in|mm|percent|pt|px' 'kestrane-resize --unit '
    check zsh 'after|before|none' 'kestrane-resize --number '
    check zsh 'avif|jpeg|jxl|keep|png|tiff|webp' 'kestrane-resize --format '
    check zsh 'gps' 'kestrane-resize --strip='
    check zsh 'gps|out|photo\ one.jpg|scan.TIF|web' 'kestrane-resize --strip '
    check zsh "It\\'s\\ \\\"big\\\"|My\\ Preset|Web" 'kestrane-resize --preset '
    check zsh '' "$work/failing/kestrane-resize --preset "
    check zsh '' "$work/missing/kestrane-resize --preset "
    check zsh 'out|web' 'kestrane-resize -o '
    check zsh 'out|web' 'kestrane-resize --output='
    check zsh '' 'kestrane-resize --width '
    check zsh '' 'kestrane-resize --jobs '
    check zsh 'out|photo\ one.jpg|scan.TIF|web' 'kestrane-resize -o out '
    check zsh 'notes.txt' 'kestrane-resize -o out no'
    check zsh 'notes.txt|out|photo\ one.jpg|run.journal|scan.TIF|web' 'kestrane-resize --undo '
fi

if command -v fish >/dev/null; then
    tested=1
    fish --no-execute "$folder/kestrane-resize.fish" || fail "fish -n kestrane-resize.fish"
    check fish '--scale' 'kestrane-resize --sca'
    check fish 'cover|cover-crop' 'kestrane-resize --scale co'
    check fish '--scale=cover|--scale=cover-crop' 'kestrane-resize --scale=co'
    check fish 'cm|in|mm|percent|pt|px' 'kestrane-resize --unit '
    check fish 'after|before|none' 'kestrane-resize --number '
    check fish 'avif|jpeg|jxl|keep|png|tiff|webp' 'kestrane-resize --format '
    check fish '--strip=gps' 'kestrane-resize --strip='
    check fish 'gps|notes.txt|out|photo one.jpg|run.journal|scan.TIF|web' 'kestrane-resize --strip '
    check fish "It's \"big\"|My Preset|Web" 'kestrane-resize --preset '
    check fish '' "$work/failing/kestrane-resize --preset "
    check fish '' "$work/missing/kestrane-resize --preset "
    check fish 'out|web' 'kestrane-resize -o '
    check fish '' 'kestrane-resize --width '
    check fish 'notes.txt' 'kestrane-resize -o out no'
fi

((tested)) || {
    echo "neither zsh nor fish is installed"
    exit 77
}
if ((failures)); then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
