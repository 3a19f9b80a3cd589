# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# cpack --preset default: a .tar.gz, a Debian package and an RPM of what cmake/install.cmake
# installs, in build/packages/, for the machine that the build is for. The distribution
# packages are linked as the build is, against the system's C library, and name it as their
# dependency from their own tools' scan, which must be able to run.

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
if(REPORTS_SNAPSHOT)
    set(CPACK_PACKAGE_VERSION ${REPORTS_SNAPSHOT})
endif()
# It ends with a line break: CPack strips the last line of a Debian description, whose list
# would lose its verbatim indentation there.
list(TRANSFORM REPORTS_SUMMARIES PREPEND " - " OUTPUT_VARIABLE summaries)
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Console programs, each of which prints the worked result of one fixed"
       "calculation as a short report in Czech without diacritics:" ${summaries} "")
set(CPACK_PACKAGE_CONTACT "${REPORTS_MAINTAINER}")
include(cmake/source-package.cmake)
set(CPACK_PACKAGE_VENDOR "The reports authors")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
# The licence of the package's own work, as RPM's tag states it: the start files that the link
# adds, which every program of the system holds, put no condition on it (their exceptions). The
# bill of materials declares the same of the .rpm, and the release's verification holds the two
# together; it concludes, beside, the licences of those files.
set(CPACK_RPM_PACKAGE_LICENSE MIT)
# The copyright file is the licence's, which rpm --excludedocs still installs.
set(CPACK_RPM_USER_FILELIST "%license /usr/share/doc/reports/copyright")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_CHANGELOG_FILE "${PROJECT_BINARY_DIR}/doc/rpm-changelog")
# The directories that the system's own packages own stay theirs.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/doc)
list(TRANSFORM REPORTS_MAN_LANGUAGES PREPEND /usr/share/man/ OUTPUT_VARIABLE translations)
foreach(man IN ITEMS /usr/share/man ${translations})
    list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION ${man} ${man}/man1 ${man}/man7)
endforeach()
# No links under /usr/lib/.build-id: they would belong to every package with the same build.
# With SOURCE_DATE_EPOCH set, the build time and every file's time are that time, and the build
# host is not named, so that the same commit gives the same bytes.
string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${REPORTS_MAINTAINER}"
       "%define _build_id_links none" "%define use_source_date_epoch_as_buildtime 1"
       "%define clamp_mtime_to_source_date_epoch 1" "%define _buildhost reproducible")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# CPack's Debian generator names the dependencies from dpkg-shlibdeps, and without it makes a
# package with none; rpmbuild cannot work under a path with a space. Each stops cpack, saying
# why, rather than make a package that is not right.
find_program(REPORTS_DPKG_SHLIBDEPS dpkg-shlibdeps)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackChecks.cmake")
file(
    CONFIGURE
    OUTPUT
    "${CPACK_PROJECT_CONFIG_FILE}"
    @ONLY
    CONTENT
    [[
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT EXISTS "@REPORTS_DPKG_SHLIBDEPS@")
    message(FATAL_ERROR "dpkg-shlibdeps is not installed (Debian package dpkg-dev): "
        "the Debian package would name no dependency")
endif()
if(CPACK_GENERATOR STREQUAL "RPM" AND CPACK_PACKAGE_DIRECTORY MATCHES " ")
    message(FATAL_ERROR "rpmbuild cannot build under a path with a space, as "
        "${CPACK_PACKAGE_DIRECTORY} is: make the packages elsewhere, with cpack -B DIR")
endif()
]])

include(CPack)
