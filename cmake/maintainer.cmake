# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The maintainer that the packages and their changelogs name: data only, read by the build
# (install.cmake) and the release, which names it the RPMs' packager (tools/release/facts.cmake).
set(REPORTS_MAINTAINER "reports maintainers <maintainers@example.org>"
    CACHE STRING "Maintainer named in the packages and their changelogs")
