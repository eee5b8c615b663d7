#!/usr/bin/env bash
# Installs what is missing, builds Kestrane in Release mode for /usr and makes the Debian package
# kestrane_<version>_<arch>.deb in the build folder, whose path it prints last.
# Usage: scripts/package.sh [BUILD_DIR]   (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build_dir="${1:-build-package}"

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Debian's own build flags harden the programs as in every Debian package (fortified functions,
# stack protector, relocations read-only and bound at start). The Release type chooses the
# optimisation, and there is no debug information to map: the programs are stripped.
buildflags() {
    local flag kept=()
    for flag in $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); do
        case "$flag" in
        -g | -O* | -ffile-prefix-map=* | -fdebug-prefix-map=*) ;;
        *) kept+=("$flag") ;;
        esac
    done
    echo "${kept[*]}"
}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF \
    -DBUILD_FUZZERS=OFF -DBUILD_GUI=ON -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" \
    -DCMAKE_C_FLAGS="$(buildflags CPPFLAGS) $(buildflags CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(buildflags CPPFLAGS) $(buildflags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(buildflags LDFLAGS)" >/dev/null
# Only the package's path goes to the standard output.
cmake --build "$build_dir" >&2

# Packages of an earlier version must not be taken for this one.
rm -f "$build_dir"/kestrane_*.deb
(cd "$build_dir" && cpack -G DEB >&2)

shopt -s nullglob
debs=("$build_dir"/kestrane_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
    echo "package.sh: expected one kestrane_*.deb in $build_dir, found ${#debs[@]}" >&2
    exit 1
fi
realpath "${debs[0]}"
