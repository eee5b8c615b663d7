# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, included at the end of the root CMakeLists.txt so that it takes every
# install rule of the project. scripts/package.sh configures a Release build with
# -DCMAKE_INSTALL_PREFIX=/usr and runs `cpack -G DEB`; the package is
# kestrane_<version>_<arch>.deb in the build folder.

include(GNUInstallDirs)

# The worker sits in the programs' folder (each program looks for it beside itself), so it gets
# a page of its own like every program there.
configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrane-worker.1.in
    ${CMAKE_BINARY_DIR}/packaging/kestrane-worker.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kestrane-worker.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrane)
set(CPACK_PACKAGE_VENDOR "Kestrane developers")
# A placeholder address until the project has a real one.
set(CPACK_PACKAGE_CONTACT "Kestrane developers <kestrane@kestrane.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://kestrane.org")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch image resizer for photos")
# Debian style: paragraphs of the long description are separated by an empty line (CPack turns
# it into " .").
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrane resizes, converts and renames hundreds of photos at a time. It fits,
stretches, crops or covers a rectangle given in pixels, percent, inches,
centimetres, millimetres or points, at a chosen resolution, with optional
sharpening and a quality, and writes several sizes of each photo from one
decode.

Its copies keep the colour profile and metadata, are turned upright and are
written in one step, so a crash never leaves a damaged or half-written file;
replaced files go to the Trash, and the last run can be undone. It reads
JPEG, PNG, TIFF, WebP, HEIC, AVIF, camera raw files and what ImageMagick
reads, and writes JPEG, PNG, WebP, AVIF, JPEG XL and TIFF.

The package holds the desktop window (kestrane), the command line
kestrane-resize, which runs the same engine without a display, and the
worker program in which every file is decoded.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the linked libraries; only what is loaded at run time is named here.
# libvips42, one of the linked libraries, depends itself on libheif1 and libjxl0.7, which its
# HEIF/AVIF and JPEG XL modules load (and libheif1 on the AV1 and HEVC codecs); Qt's xcb and
# offscreen platform plugins come with libqt6gui6.
# Depends: libqt6svg6, Qt's SVG icon engine and image plugin, which draw the window's own icons
# and the theme's SVG icons.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# Recommends:
# - qt6-translations-l10n: Qt's own texts (standard buttons, context menus) in the user's
#   language; without it they stay English;
# - qt6-wayland: the native Wayland platform plugin; without it Qt runs through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
# Suggests: ImageMagick's extra coders (SVG, OpenEXR, DjVu, WMF), which widen what its loader
# reads.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libmagickcore-6.q16-6-extra")

# After the staging install (DebianStaging.cmake): programs without the compiler's notes,
# compressed manual pages, the copyright, the changelog and the lintian overrides.
set(CPACK_KESTRANE_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_KESTRANE_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_KESTRANE_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_KESTRANE_STRIP ${CMAKE_STRIP})
set(CPACK_KESTRANE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/kestrane)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStaging.cmake)

include(CPack)
