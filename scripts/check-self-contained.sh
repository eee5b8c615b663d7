#!/usr/bin/env bash
# Fails when a test, script or build file names a path outside the repository: a clone anywhere,
# with nothing beside it, must pass its own tests. The test images are in tests/data.
set -euo pipefail
cd "$(dirname "$0")/.."

# Parent folders of the repository root, an absolute path of this machine's work folders, and the
# corpus folder the test images were copied from.
pattern='(\.\./)+shared/|[^a-z_]shared/test''data|(^|[[:space:]"'"'"'(=:])/w''ork/'
files=$(git ls-files -- tests scripts .ci fuzz bench '*CMakeLists.txt' '*.cmake' 2>/dev/null \
    | grep -v '^tests/data/' || true)
[ -n "$files" ] || { echo "no tracked files to check (not a git checkout?)"; exit 0; }
hits=$(echo "$files" | xargs -d '\n' grep -nIE "$pattern" -- 2>/dev/null || true)
if [ -n "$hits" ]; then
    echo "These name files outside the repository; put what they need into tests/data (with its"
    echo "licence) or generate it:"
    echo "$hits"
    exit 1
fi

# Every image the tests read is listed with its origin and licence.
missing=0
while IFS= read -r -d '' file; do
    relative="${file#tests/data/}"
    case "$relative" in MANIFEST.tsv | README.md | LICENSES/*) continue ;; esac
    if ! cut -f1 tests/data/MANIFEST.tsv | grep -qxF -- "$relative"; then
        echo "tests/data/$relative is not listed in tests/data/MANIFEST.tsv"
        missing=1
    fi
done < <(find tests/data -type f -print0)
exit "$missing"
