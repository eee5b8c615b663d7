#!/usr/bin/env bash
# The AppStream file and the desktop entry describe the same program: the launchable is this
# desktop entry, the media types are the entry's MimeType list, and the programs it provides
# include the one the entry starts.
# Usage: compare-metainfo.sh METAINFO DESKTOP_FILE
set -uo pipefail
metainfo="$1" desktop="$2"
failed=0

launchable="$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")"
if [ "$launchable" != "$(basename "$desktop")" ]; then
    echo "the launchable is \"$launchable\", the desktop entry is $(basename "$desktop")"
    failed=1
fi

entry_types="$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)"
metainfo_types="$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo" | sort)"
if [ -z "$entry_types" ] || [ "$entry_types" != "$metainfo_types" ]; then
    echo "media types differ (< desktop entry, > AppStream file):"
    diff <(echo "$entry_types") <(echo "$metainfo_types")
    failed=1
fi

program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
if ! grep -qF "<binary>$program</binary>" "$metainfo"; then
    echo "the desktop entry starts \"$program\", which the AppStream file does not provide"
    failed=1
fi
exit $failed
