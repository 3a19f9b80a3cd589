# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The Debian packaging of the source package, complete, in <build>/packaging/debian/: the
# files of packaging/debian/ (control.in configured with the maintainer and the description,
# the rest as they are), the packaging's own changelog, an entry for each release, with the
# Debian revision 1, and the copyright file that the packages carry. The release puts it into the
# source archive's tree as debian/ and builds the source package from it (dpkg-source -b).
# And the RPM spec, <build>/packaging/reports.spec, packaging/reports.spec.in configured with the
# version, the description and the changelog, which the source archive carries as reports.spec,
# for rpmbuild -tb.

include(cmake/changelog.cmake)

# The packages' long description: what the programs are, and each one's summary.
list(TRANSFORM REPORTS_SUMMARIES PREPEND " - " OUTPUT_VARIABLE summaries)
string(JOIN "\n" REPORTS_DESCRIPTION
       "Console programs, each of which prints the worked result of one fixed"
       "calculation as a short report in Czech without diacritics:" ${summaries})

set(REPORTS_DEBIAN_DIR "${PROJECT_BINARY_DIR}/packaging/debian")
# Made afresh: a file that packaging/debian/ no longer has must not linger in the build's.
file(REMOVE_RECURSE "${REPORTS_DEBIAN_DIR}")
string(REPLACE "\n" "\n " description " ${REPORTS_DESCRIPTION}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/control.in" "${REPORTS_DEBIAN_DIR}/control"
               @ONLY)
file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}/packaging/debian"
     "${PROJECT_SOURCE_DIR}/packaging/debian/*")
list(REMOVE_ITEM files control.in)
foreach(file IN LISTS files)
    configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/${file}" "${REPORTS_DEBIAN_DIR}/${file}"
                   COPYONLY)
endforeach()
configure_file("${PROJECT_BINARY_DIR}/doc/copyright" "${REPORTS_DEBIAN_DIR}/copyright" COPYONLY)
set(REPORTS_PACKAGE_VERSION ${PROJECT_VERSION})
set(snapshot)
if(REPORTS_SNAPSHOT)
    set(REPORTS_PACKAGE_VERSION ${REPORTS_SNAPSHOT})
    set(snapshot SNAPSHOT ${REPORTS_SNAPSHOT})
endif()
reports_rpm_version(${REPORTS_PACKAGE_VERSION} REPORTS_RPM_VERSION)
# The packaging's own changelogs, an entry for each release; the packages carry CHANGELOG.md too.
reports_changelog(
    "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
    VERSION ${PROJECT_VERSION} ${snapshot} REVISION 1
    MAINTAINER "${REPORTS_MAINTAINER}"
    DEBIAN "${REPORTS_DEBIAN_DIR}/changelog"
    RPM "${PROJECT_BINARY_DIR}/packaging/rpm-changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG.md")

# The pages of each translation, which rpm installs for the readers of that language alone.
set(REPORTS_RPM_PAGES)
foreach(language IN LISTS REPORTS_MAN_LANGUAGES)
    string(APPEND REPORTS_RPM_PAGES "%lang(${language}) %{_mandir}/${language}/man1/*\n"
           "%lang(${language}) %{_mandir}/${language}/man7/*\n")
endforeach()
string(STRIP "${REPORTS_RPM_PAGES}" REPORTS_RPM_PAGES)
set(REPORTS_RPM_DESCRIPTION "${REPORTS_DESCRIPTION}")
file(READ "${PROJECT_BINARY_DIR}/packaging/rpm-changelog" REPORTS_RPM_CHANGELOG)
string(STRIP "${REPORTS_RPM_CHANGELOG}" REPORTS_RPM_CHANGELOG)
# A per cent sign of the text is rpm's only as %%, as it begins a macro.
string(REPLACE "%" "%%" REPORTS_RPM_CHANGELOG "${REPORTS_RPM_CHANGELOG}")
string(REPLACE "%" "%%" REPORTS_RPM_DESCRIPTION "${REPORTS_RPM_DESCRIPTION}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/reports.spec.in"
               "${PROJECT_BINARY_DIR}/packaging/reports.spec" @ONLY)
