#!/usr/bin/env bash
# The AppStream file passes the pedantic validator without an error, a warning or a note, on its
# own and installed beside the desktop entry and the icon it names.
# Usage: validate-metainfo.sh METAINFO DESKTOP_FILE ICON
set -uo pipefail
if ! command -v appstreamcli >/dev/null; then
    echo "skipped: appstreamcli is not installed (package appstream)"
    exit 77
fi
metainfo="$1" desktop="$2" icon="$3"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/usr/share/metainfo" "$tree/usr/share/applications" \
    "$tree/usr/share/icons/hicolor/scalable/apps"
cp "$metainfo" "$tree/usr/share/metainfo/"
cp "$desktop" "$tree/usr/share/applications/"
cp "$icon" "$tree/usr/share/icons/hicolor/scalable/apps/"

failed=0
# validate ARGS...: appstreamcli with ARGS succeeds and says nothing besides its success line
# (pedantic notes count as findings).
validate() {
    local output status
    output="$(appstreamcli "$@" 2>&1)"
    status=$?
    if [ $status -ne 0 ] || printf '%s\n' "$output" | grep -v 'Validation was successful' | grep -q .; then
        echo "$output"
        echo "appstreamcli $*: findings (status $status)"
        failed=1
    fi
}
validate validate --pedantic --no-net "$metainfo"
validate validate-tree --pedantic --no-net "$tree"
exit $failed
