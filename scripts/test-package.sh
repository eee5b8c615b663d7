#!/usr/bin/env bash
# Installs the Debian package on this machine, checks the installed programs from /usr/bin, then
# purges it and checks that none of its files is left. Needs root. Every step runs even when an
# earlier one failed (the package is always removed again); the failed steps are listed at the
# end and make the exit status 1.
# Usage: scripts/test-package.sh [DEB]   (default: the kestrane_*.deb in build-package/)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

failures=()
fail() {
    echo "test-package.sh: FAILED: $*" >&2
    failures+=("$*")
}
# check DESCRIPTION COMMAND...: runs the command, records DESCRIPTION when it fails.
check() {
    local description="$1"
    shift
    if "$@"; then
        echo "test-package.sh: ok: $description"
    else
        fail "$description"
    fi
}
finish() {
    if [ ${#failures[@]} -gt 0 ]; then
        echo "test-package.sh: ${#failures[@]} step(s) failed:" >&2
        printf '  - %s\n' "${failures[@]}" >&2
        exit 1
    fi
    echo "test-package.sh: every step passed"
    exit 0
}

if [ "$(id -u)" -ne 0 ]; then
    echo "test-package.sh: installs a package: run it as root" >&2
    exit 2
fi

if [ $# -ge 1 ]; then
    deb="$1"
else
    shopt -s nullglob
    debs=(build-package/kestrane_*.deb)
    shopt -u nullglob
    if [ ${#debs[@]} -ne 1 ]; then
        echo "test-package.sh: expected one build-package/kestrane_*.deb (make it with" \
            "scripts/package.sh), found ${#debs[@]}; or name the package" >&2
        exit 2
    fi
    deb="${debs[0]}"
fi
if [ ! -f "$deb" ]; then
    echo "test-package.sh: no package at $deb" >&2
    exit 2
fi
deb="$(realpath "$deb")"
version="$(dpkg-deb -f "$deb" Version)"
name="$(dpkg-deb -f "$deb" Package)"

work="$(mktemp -d)"
installed=0
window_pid=""
cleanup() {
    [ -n "$window_pid" ] && kill -KILL "$window_pid" 2>/dev/null
    # Never leave the package on the machine.
    if [ "$installed" -eq 1 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$name" >/dev/null 2>&1
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The package's own checks: no lintian error or warning.
check "lintian finds no error or warning" \
    lintian --profile debian --fail-on error,warning "$deb"

# apt resolves the dependencies; the lists are fetched only when it cannot.
export DEBIAN_FRONTEND=noninteractive
installed=1
if ! apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1; then
    apt-get update -qq >/dev/null 2>&1
    if ! apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1; then
        cat "$work/apt.log" >&2
        fail "apt-get install $deb"
        finish
    fi
fi
echo "test-package.sh: ok: installed $name $version"
mapfile -t listed < <(dpkg -L "$name")

# The programs are run from /usr/bin as a user would, in a home and a configuration of their own,
# with no variable pointing at a worker: each must find the installed one beside itself.
unset KESTRANE_WORKER KESTRANE_CONFIG_DIR
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work" || exit 2

for program in kestrane kestrane-resize kestrane-worker; do
    check "/usr/bin/$program is installed" test -x "/usr/bin/$program"
done
check "kestrane-resize --version names $version" \
    bash -c "/usr/bin/kestrane-resize --version | grep -qF -- '$version'"

# A real conversion: a 640 × 480 colour JPEG made with libvips' own tool, fitted into 200 × 200.
mkdir -p in out
if vips gaussnoise noise.v 640 480 --mean 128 --sigma 48 >/dev/null 2>&1 &&
    vips colourspace noise.v in/photo.jpg srgb >/dev/null 2>&1; then
    if /usr/bin/kestrane-resize --size 200 -o out in/photo.jpg >resize.log 2>&1; then
        check "kestrane-resize converts a JPEG into 200 × 150" \
            bash -c '[ "$(vipsheader -f width out/photo.jpg)x$(vipsheader -f height out/photo.jpg)" = 200x150 ]'
    else
        cat resize.log >&2
        fail "kestrane-resize converts a JPEG (its worker is found beside it)"
    fi
else
    fail "vips makes the test image"
fi

# The window, without a display: it stays up with an image in its list and makes the image's
# thumbnail in its worker, which shows that it found the installed worker too.
QT_QPA_PLATFORM=offscreen /usr/bin/kestrane "$work/in/photo.jpg" >window.log 2>&1 &
window_pid=$!
thumbnail=""
for _ in $(seq 60); do
    kill -0 "$window_pid" 2>/dev/null || break
    thumbnail="$(find "$XDG_CACHE_HOME/thumbnails" -name '*.png' -print -quit 2>/dev/null)"
    [ -n "$thumbnail" ] && break
    sleep 0.5
done
sleep 2
if kill -0 "$window_pid" 2>/dev/null; then
    echo "test-package.sh: ok: the window is up"
    kill -TERM "$window_pid"
    for _ in $(seq 20); do
        kill -0 "$window_pid" 2>/dev/null || break
        sleep 0.5
    done
    kill -KILL "$window_pid" 2>/dev/null
    wait "$window_pid" 2>/dev/null
else
    wait "$window_pid"
    status=$?
    cat window.log >&2
    fail "the window starts and stays up (it ended with status $status)"
fi
window_pid=""
check "the window makes a thumbnail in its worker" test -n "$thumbnail"
if grep -qiE "could not (load|find)|cannot (load|find)|not installed|error" window.log; then
    cat window.log >&2
    fail "the window starts without an error"
fi

manual="/usr/share/kestrane/Kestrane User Manual.html"
check "the manual is at $manual, where the window looks (../share/kestrane from /usr/bin)" \
    test -f "$(realpath -m "/usr/bin/../share/kestrane/Kestrane User Manual.html")"
check "the desktop entry is installed" test -f /usr/share/applications/org.kestrane.resize.desktop
check "the icon is installed" test -f /usr/share/icons/hicolor/scalable/apps/org.kestrane.resize.svg
check "the AppStream file is installed" test -f /usr/share/metainfo/org.kestrane.resize.metainfo.xml
for page in kestrane kestrane-resize kestrane-worker; do
    check "man finds the page $page(1)" \
        bash -c "man -w '$page' | grep -qx '/usr/share/man/man1/$page.1.gz'"
done
check "bash loads the completion of kestrane-resize" \
    bash -c 'source /usr/share/bash-completion/bash_completion &&
        __load_completion kestrane-resize && complete -p kestrane-resize >/dev/null'
check "zsh's completion of kestrane-resize is installed" \
    test -f /usr/share/zsh/vendor-completions/_kestrane-resize
check "fish's completion of kestrane-resize is installed" \
    test -f /usr/share/fish/vendor_completions.d/kestrane-resize.fish

# Removal: remove, then purge; every file the package listed is gone, and so is every folder it
# listed that no other package owns, unless something else put files in it.
cd /
# quietly COMMAND...: runs the command, showing its output only when it fails.
quietly() {
    local output
    output="$("$@" 2>&1)" || { echo "$output" >&2; return 1; }
}
check "apt-get remove $name" quietly apt-get remove -y "$name"
# A package without configuration files is forgotten at its removal; one that has some is
# purged.
state="$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null)"
if [ -n "$state" ] && [[ "$state" != *not-installed ]]; then
    check "apt-get purge $name" quietly apt-get purge -y "$name"
fi
installed=0
check "dpkg no longer knows $name" bash -c "! dpkg -s '$name' >/dev/null 2>&1"
left=()
for path in "${listed[@]}"; do
    [ "$path" = "/." ] && continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        if [ -z "$(ls -A "$path")" ] && ! dpkg -S "$path" >/dev/null 2>&1; then
            left+=("$path/")
        fi
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done
if [ ${#left[@]} -gt 0 ]; then
    printf '  left behind: %s\n' "${left[@]}" >&2
    fail "nothing of the package is left after the purge"
else
    echo "test-package.sh: ok: nothing of the package is left after the purge"
fi

finish
