# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# cpack --preset default: a .tar.gz, a Debian package and an RPM of what cmake/install.cmake
# installs, in build/packages/. The distribution packages are linked as the build is, against
# the system's C library, and name it as their dependency from their own tools' scan.

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Three console programs, each of which prints the worked result of one fixed"
    "calculation as a short report in Czech without diacritics: credit, what a loan"
    "of 1000 ECU costs over 3 years at 20 % a year; affine, the solution of the"
    "linear equation 2x + (-1) = 0; parabola, the two roots of x^2 + 4x + 3 = 0.")
set(CPACK_PACKAGE_CONTACT "${REPORTS_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "The reports authors")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_CHANGELOG_FILE "${PROJECT_BINARY_DIR}/doc/rpm-changelog")
# The directories that the system's own packages own stay theirs.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/man/cs /usr/share/man/cs/man1 /usr/share/doc)
# No links under /usr/lib/.build-id: they would belong to every package with the same build.
# With SOURCE_DATE_EPOCH set, the build time and every file's time are that time, and the build
# host is not named, so that the same commit gives the same bytes.
string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE
    "%define packager ${REPORTS_MAINTAINER}"
    "%define _build_id_links none"
    "%define use_source_date_epoch_as_buildtime 1"
    "%define clamp_mtime_to_source_date_epoch 1"
    "%define _buildhost reproducible")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The source package: one .tar.gz of the tracked tree, without what builds and git leave.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build/" "/dist/" "/CMakeUserPresets[.]json$")

include(CPack)
