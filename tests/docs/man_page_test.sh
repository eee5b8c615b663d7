#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page of PROGRAM, as man shows it, has its NAME, SYNOPSIS and DESCRIPTION, names
# every option that PROGRAM --help names, and is the page of the program's version. The help is
# asked for without a display: it must need none. Skipped when man, or help2man to make the page,
# is not installed.
# Usage: man_page_test.sh PAGE PROGRAM
set -u

page=$1
program=$2
name=$(basename "$program")
if ! command -v man >/dev/null; then
    echo "man is not installed"
    exit 77
fi
if [[ ! -f $page ]]; then
    if ! command -v help2man >/dev/null; then
        echo "help2man is not installed: no manual page was made"
        exit 77
    fi
    echo "FAIL: $page was not made"
    exit 1
fi

failures=0
fail()
{
    echo "FAIL: $*"
    failures=$((failures + 1))
}

english=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C LANGUAGE= LANG=C)
# The output tells, not the exit status: a sanitizer build may add its own at exit.
help=$("${english[@]}" "$program" --help 2>/dev/null)
grep -q '^Usage: ' <<<"$help" || fail "$name --help without a display gives: $help"
version=$("${english[@]}" "$program" --version 2>/dev/null | head -n 1)
[[ $version == "$name "[0-9]* ]] || fail "$name --version without a display gives: $version"
text=$(MANWIDTH=200 MAN_KEEP_FORMATTING=0 man --no-hyphenation --no-justification -l "$page" |
    col -b) || fail "man -l $page"

for section in NAME SYNOPSIS DESCRIPTION; do
    grep -qx "$section" <<<"$text" || fail "no $section section"
done
grep -A1 -x NAME <<<"$text" | grep -qE "^ +$name - [[:alpha:]]" || fail "NAME does not name $name"
grep -A1 -x SYNOPSIS <<<"$text" | grep -qE "^ +$name " || fail "SYNOPSIS does not show $name"
grep -qF -- "$version" <<<"$text" || fail "not the page of $version"

options=$(grep -oE '(^|[[:space:](,])--?[[:alpha:]][[:alnum:]-]*' <<<"$help" |
    sed -E 's/^[^-]*//' | sort -u)
[[ -n $options ]] || fail "no options found in the help"
for option in $options; do
    grep -qE -- "(^|[^[:alnum:]-])${option}([^[:alnum:]-]|$)" <<<"$text" ||
        fail "$option is not in the page"
done

if ((failures)); then
    exit 1
fi
echo "the page names all $(wc -w <<<"$options") options"
