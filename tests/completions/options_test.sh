#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every option that kestrane-resize --help names is completed by each of the three completion
# files: bash and zsh name it as written, fish as "-l long" or "-s x". Options of other programs
# that the help names (find's -print0) are not ours.
# Usage: options_test.sh KESTRANE_RESIZE COMPLETIONS_FOLDER
set -u

program=$1
folder=$2
help=$(LC_ALL=C LANGUAGE= LANG=C "$program" --help 2>/dev/null)
options=$(printf '%s\n' "$help" | grep -oE '(^|[[:space:](,])--?[[:alpha:]][[:alnum:]-]*' |
    sed -E 's/^[^-]*//' | sort -u | grep -vxF -e -print0)
count=$(printf '%s\n' "$options" | grep -c .)
# A help that could not be read, or read wrongly, would leave nothing to check.
if ! grep -qx -- --scale <<<"$options" || ! grep -qx -- -o <<<"$options"; then
    echo "FAIL: the options were not found in the help:"
    printf '%s\n' "$help"
    exit 1
fi

failures=0
for option in $options; do
    for file in kestrane-resize.bash _kestrane-resize; do
        grep -qE -- "(^|[^[:alnum:]-])${option}([^[:alnum:]-]|$)" "$folder/$file" || {
            echo "FAIL: $file does not complete $option"
            failures=$((failures + 1))
        }
    done
    if [[ $option == --* ]]; then
        pattern="-l ${option#--}"
    else
        pattern="-s ${option#-}"
    fi
    grep -qE -- "(^|[^[:alnum:]-])${pattern}([^[:alnum:]-]|$)" "$folder/kestrane-resize.fish" || {
        echo "FAIL: kestrane-resize.fish does not complete $option"
        failures=$((failures + 1))
    }
done
if ((failures)); then
    exit 1
fi
echo "all $count options are completed"
