#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the bash completion of kestrane-resize as the shell does (COMP_WORDS, COMP_CWORD,
# COMP_LINE, COMP_POINT), with bash-completion's helpers loaded ("helpers") or without them
# ("plain"), in a folder of a few files, against stand-ins of kestrane-resize that list presets,
# fail, or are missing.
# With KESTRANE_RESIZE, also the preset names that the real program lists from a preference file.
# Usage: bash_completion_test.sh COMPLETION_FILE helpers|plain [KESTRANE_RESIZE]
set -u

completion=$1
mode=$2
program=${3-}
[[ -n $program ]] && program=$(realpath "$program")
if [[ $mode == helpers ]]; then
    if [[ ! -r /usr/share/bash-completion/bash_completion ]]; then
        echo "bash-completion is not installed"
        exit 77
    fi
    source /usr/share/bash-completion/bash_completion
fi
source "$completion" || exit 1

failures=0
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

registered=$(complete -p kestrane-resize 2>&1)
[[ $registered == "complete -F _kestrane_resize kestrane-resize" ]] ||
    fail "complete -p kestrane-resize gives: $registered"

# compopt works only while the shell completes; this stand-in records what was asked for.
requested=
compopt()
{
    requested+=" $*"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files/out" "$work/files/web" "$work/presets" "$work/failing"
touch "$work/files/photo one.jpg" "$work/files/scan.TIF" "$work/files/notes.txt" \
    "$work/files/-dash.png" "$work/files/run.journal"
printf '%s\n' '#!/bin/sh' "printf '%s\\n' 'My Preset' 'It'\\''s \"big\"' 'Web' 'Web large'" \
    >"$work/presets/kestrane-resize"
printf '%s\n' '#!/bin/sh' 'echo "cannot read the presets" >&2' 'exit 1' \
    >"$work/failing/kestrane-resize"
chmod +x "$work/presets/kestrane-resize" "$work/failing/kestrane-resize"
cd "$work/files" || exit 1

# check EXPECTED WORD...: completes the last WORD (the cursor at its end). EXPECTED lists the
# completions, sorted and separated by "|"; the completion must print nothing on stderr.
check()
{
    local expected=$1 line= word got errors
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    # The shell breaks words at "=": "--scale=fit" is "--scale" "=" "fit", written without spaces.
    for word in "$@"; do
        if [[ $word == = || $line == *= ]]; then
            line+=$word
        else
            line+=${line:+ }$word
        fi
    done
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    requested=
    _kestrane_resize "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" \
        2>"$work/stderr"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed 's:/$::' | LC_ALL=C sort | paste -sd '|')
    [[ $got == "$expected" ]] || fail "'$line': expected [$expected], got [$got]"
    errors=$(cat "$work/stderr")
    [[ -z $errors ]] || fail "'$line' printed: $errors"
}

# Options, by prefix.
check '--scale' kestrane-resize --sc
check '--scale|--shard|--sharpen|--shrink-to-fit|--size|--skip-unchanged|--start|--strip|--suffix' \
    kestrane-resize --s
check '--no-mirror|--no-recursive|--no-resample' kestrane-resize -o out --no
check '--upscale' kestrane-resize 'photo one.jpg' --up

# Values, as the next word and after "=".
check 'cover|cover-crop|crop|fit|fit-height|fit-width|stretch' kestrane-resize --scale ''
check 'cover|cover-crop' kestrane-resize --scale = co
check 'cm|in|mm|percent|pt|px' kestrane-resize --unit ''
check 'percent|pt|px' kestrane-resize --unit = p
check 'after|before|none' kestrane-resize --number ''
check 'avif|jpeg|jxl|keep|png|tiff|webp' kestrane-resize --format ''
check 'jpeg|jxl' kestrane-resize --format = j
check 'gps' kestrane-resize --strip = ''
check 'gps' kestrane-resize --strip g

# Numbers, sizes and texts: nothing to offer, not even files.
for option in --width --height --dpi --quality --zeros --start --jobs --size --max-size \
    --name --prefix --suffix --shard; do
    check '' kestrane-resize "$option" ''
done
check '' kestrane-resize --width = ''

# Preset names come from the program, as the shell will quote them: whole names, each one word.
check "It's \"big\"|My Preset|Web|Web large" "$work/presets/kestrane-resize" --preset ''
[[ $requested == *"-o filenames"* ]] || fail "preset names are not quoted as file names"
check 'My Preset' "$work/presets/kestrane-resize" --preset My
check 'My Preset' "$work/presets/kestrane-resize" --preset '"My P'
check 'My Preset' "$work/presets/kestrane-resize" --preset 'My\ P'
check "It's \"big\"" "$work/presets/kestrane-resize" --preset "It\\'s"
check 'Web large' "$work/presets/kestrane-resize" --preset "'Web l"
check 'Web|Web large' "$work/presets/kestrane-resize" --preset = We
check '' "$work/presets/kestrane-resize" --preset Nothing
# The plain name, found on PATH.
PATH=$work/presets:$PATH check 'Web|Web large' kestrane-resize --preset W
if [[ -n $program ]]; then
    mkdir "$work/config"
    printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<plist version="1.0"><dict>' \
        '<key>Web 1080</key><dict/>' '<key>It&apos;s &quot;big&quot;</key><dict/>' '</dict></plist>' \
        >"$work/config/org.kestrane.resize-ResizePref.plist"
    KESTRANE_CONFIG_DIR=$work/config check "It's \"big\"|Web 1080" "$program" --preset ''
    KESTRANE_CONFIG_DIR=$work/config check 'Web 1080' "$program" --preset 'Web\ '
fi
# A program that fails, or is missing: nothing, and no message.
check '' "$work/failing/kestrane-resize" --preset ''
check '' "$work/missing/kestrane-resize" --preset ''

# The output folder: folders only.
check 'out|web' kestrane-resize -o ''
check 'out|web' kestrane-resize --output = ''
check 'web' kestrane-resize --width 800 --output w

# Paths.
check 'notes.txt' kestrane-resize -o out no
check 'run.journal' kestrane-resize --undo r
# A list of names or a plan: any file.
check 'notes.txt' kestrane-resize --files-from n
check 'run.journal' kestrane-resize --plan = r
check '-dash.png' kestrane-resize -o out -- -
if [[ $mode == helpers ]]; then
    # Images and folders; any other file only when no image matches what was typed.
    check '-dash.png|out|photo one.jpg|scan.TIF|web' kestrane-resize -o out ''
    check '-dash.png|gps|out|photo one.jpg|scan.TIF|web' kestrane-resize --strip ''
    check '-dash.png|notes.txt|out|photo one.jpg|run.journal|scan.TIF|web' \
        kestrane-resize --undo ''
else
    # bash-completion's own quoting of a typed path works only inside the shell's completion.
    check 'photo one.jpg' kestrane-resize --scale fit 'photo\ o'
fi

if ((failures)); then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
