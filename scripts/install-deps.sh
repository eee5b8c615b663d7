#!/usr/bin/env bash
# Installs every Debian package Kestrane needs to build, test and benchmark.
# Idempotent: apt-get runs only when something is missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config git clang-format
    libvips-dev libvips-tools libwebp-dev libjpeg62-turbo-dev libraw-dev libopenexr-dev libexif-dev libexiv2-dev zlib1g-dev
    libmagick++-6.q16-dev libtiff-dev libswscale-dev
    qt6-base-dev qt6-tools-dev qt6-l10n-tools libqt6svg6 libxcb1-dev libplist-dev dbus-daemon
    xvfb xauth
    libgtest-dev libgmock-dev
    libglib2.0-bin gvfs
    imagemagick icnsutils time
    libheif1 libaom3 libjxl0.7 libimage-exiftool-perl
    locales qt6-translations-l10n
    help2man man-db bash-completion zsh fish
    dpkg-dev lintian appstream desktop-file-utils file
    python3-yaml
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >&2
fi

# The tests run the programs in German and French: those locales must exist, or the C library
# ignores LANG for them, and their decimal comma and texts would go untested.
for name in de_DE fr_FR; do
    if ! locale -a 2>/dev/null | grep -qix "${name}.utf-\?8"; then
        echo "Generating the ${name}.UTF-8 locale" >&2
        $SUDO localedef -i "$name" -f UTF-8 "${name}.UTF-8"
    fi
done
