# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack between the staging install and the making of the package (CPACK_PRE_BUILD_SCRIPTS),
# on the staged tree: what a Debian package needs beyond the install rules. A plain
# `cmake --install` leaves the manual pages uncompressed and installs no copyright or changelog.

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}")
    message(FATAL_ERROR "The staged install is not at ${root}")
endif()

find_program(GZIP gzip REQUIRED)

# The programs are stripped at the staging install; the compiler's notes go too, as in every
# Debian package.
file(GLOB programs "${root}/${CPACK_KESTRANE_BINDIR}/*")
foreach(program IN LISTS programs)
    file(READ "${program}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
        continue()
    endif()
    execute_process(COMMAND "${CPACK_KESTRANE_STRIP}" --remove-section=.comment
        --remove-section=.note "${program}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Could not strip ${program}")
    endif()
endforeach()

# Manual pages are shipped compressed, at maximum compression and without the file's name and
# time, so that the same pages give the same package.
file(GLOB_RECURSE pages "${root}/${CPACK_KESTRANE_MANDIR}/*.[1-9]")
foreach(page IN LISTS pages)
    execute_process(COMMAND ${GZIP} -9nf "${page}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Could not compress ${page}")
    endif()
endforeach()

# The changelog's newest entry must be the version being packaged.
set(docdir "${root}/${CPACK_KESTRANE_DOCDIR}")
file(STRINGS "${CPACK_KESTRANE_PACKAGING_DIR}/changelog" first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^${CPACK_PACKAGE_NAME} \\(([^)]+)\\)")
    message(FATAL_ERROR "packaging/changelog does not start with a ${CPACK_PACKAGE_NAME} entry")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_VERSION)
    message(FATAL_ERROR "packaging/changelog's newest entry is ${CMAKE_MATCH_1}, the package is "
                        "${CPACK_PACKAGE_VERSION}: add an entry for it")
endif()

file(MAKE_DIRECTORY "${docdir}")
file(COPY_FILE "${CPACK_KESTRANE_PACKAGING_DIR}/copyright" "${docdir}/copyright")
# A version without a Debian revision makes a native package, whose changelog is changelog.gz.
file(COPY_FILE "${CPACK_KESTRANE_PACKAGING_DIR}/changelog" "${docdir}/changelog")
execute_process(COMMAND ${GZIP} -9nf "${docdir}/changelog" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not compress the changelog")
endif()

# Findings of lintian that are meant, each with its reason.
set(overrides "${root}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_KESTRANE_PACKAGING_DIR}/lintian-overrides" "${overrides}/${CPACK_PACKAGE_NAME}")

file(CHMOD "${docdir}/copyright" "${docdir}/changelog.gz" "${overrides}/${CPACK_PACKAGE_NAME}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
