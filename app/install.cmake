# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules of the desktop window, included from app/CMakeLists.txt once the target
# `kestrane` exists. The window finds its worker beside itself and its manual in
# <bindir>/../share/kestrane/ (or, in the build tree, beside itself).

include(GNUInstallDirs)

set(KESTRANE_MANUAL_NAME "Kestrane User Manual.html")
set(KESTRANE_MANUAL "${PROJECT_SOURCE_DIR}/docs/manual/${KESTRANE_MANUAL_NAME}")

# worker/ and cli/ install their own programs (so that a build without the window installs them
# too), into the same folder as this one.
install(TARGETS kestrane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES org.kestrane.resize.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/ui/icons/org.kestrane.resize.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES "${KESTRANE_MANUAL}" DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrane)
# What software centres show of the window.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.kestrane.resize.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual beside the program in the build tree, so that Help works without installing.
# configure_file makes CMake run again (and copy again) whenever the manual changes.
get_target_property(kestrane_output_folder kestrane RUNTIME_OUTPUT_DIRECTORY)
if(NOT kestrane_output_folder)
    if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
        set(kestrane_output_folder "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    else()
        set(kestrane_output_folder "${CMAKE_CURRENT_BINARY_DIR}")
    endif()
endif()
configure_file("${KESTRANE_MANUAL}" "${kestrane_output_folder}/${KESTRANE_MANUAL_NAME}" COPYONLY)
