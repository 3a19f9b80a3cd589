# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# What the build's CMake data says, for the release tooling (common.py), which asks CMake rather
# than reading its files:
#   cmake -D OUT=<folder> [-D PAGES=<tree>] -P tools/release/facts.cmake
# writes <folder>/facts.json: the programs, the man pages' languages, the version, the packages'
# placeholder maintainer, what an archive may weigh beside its programs (KiB), and each case of the case
# table, in order, with what it expects and requires; <folder>/cases/<case>, each case's whole
# script; and, with PAGES, <folder>/overview/<language>/reports.7, the overview page as the
# build makes it from the man pages of <tree> ("." for English).

cmake_minimum_required(VERSION 3.25)
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
include(${root}/cmake/programs.cmake)
include(${root}/cmake/version.cmake)
include(${root}/cmake/maintainer.cmake)
include(${root}/cmake/machines.cmake)
include(${root}/cmake/overview.cmake)
include(${root}/tests/add-cases.cmake)

# A JSON string of <text>, which holds no control character.
function(json_string var text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()

# A JSON array of the strings <item>...
function(json_array var)
    set(items)
    foreach(item IN LISTS ARGN)
        json_string(item "${item}")
        list(APPEND items "${item}")
    endforeach()
    list(JOIN items ", " items)
    set(${var} "[${items}]" PARENT_SCOPE)
endfunction()

json_array(programs ${REPORTS_PROGRAMS})
json_array(languages ${REPORTS_MAN_LANGUAGES})
json_string(placeholder "${REPORTS_PLACEHOLDER_MAINTAINER}")
set(cases)
foreach(case IN LISTS REPORTS_CASES)
    json_string(name "${case}")
    json_string(expects "${REPORTS_CASE_${case}_EXPECTS}")
    json_string(requires "${REPORTS_CASE_${case}_REQUIRES}")
    list(APPEND cases "{\"name\": ${name}, \"expects\": ${expects}, \"requires\": ${requires}}")
    reports_case_script(script ${case})
    file(WRITE "${OUT}/cases/${case}" "${script}")
endforeach()
list(JOIN cases ",\n  " cases)
file(WRITE "${OUT}/facts.json"
     "{\"programs\": ${programs}, \"languages\": ${languages}, \"version\": \"${REPORTS_VERSION}\",
 \"placeholder\": ${placeholder},
 \"archive_kib\": ${REPORTS_ARCHIVE_KIB}, \"cases\": [\n  ${cases}]}\n")

if(PAGES)
    foreach(language IN ITEMS . ${REPORTS_MAN_LANGUAGES})
        reports_man_overview("${PAGES}" ${language} "${OUT}/overview/${language}/reports.7")
    endforeach()
endif()
