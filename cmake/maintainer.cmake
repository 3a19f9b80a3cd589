# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The maintainer that the packages and their changelogs name: the release's input (python3
# tools/release make --maintainer), which the source archive carries in .release-maintainer, so
# that a build of the archive names the same one (a clone's is the build's to set); elsewhere a
# placeholder, which names no one
# and receives no mail. Data only, read by the build (install.cmake) and the release
# (tools/release/facts.cmake); the placeholder's address is also the project's own, below which
# the record of the build names its URIs, as the project has no web address.
set(REPORTS_PLACEHOLDER_MAINTAINER "reports maintainers <maintainers@example.org>")
set(maintainer "${REPORTS_PLACEHOLDER_MAINTAINER}")
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/../.release-maintainer"
   AND NOT EXISTS "${CMAKE_CURRENT_LIST_DIR}/../.git")
    file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../.release-maintainer" maintainer LIMIT_COUNT 1
         ENCODING UTF-8)
endif()
set(REPORTS_MAINTAINER "${maintainer}"
    CACHE STRING "Maintainer named in the packages and their changelogs")
