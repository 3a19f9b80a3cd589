# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The verification's first part (tools/verify.cmake): dist/ holds exactly the files that the
# release makes, and the README's Download table a row for each; SHA256SUMS lists every other
# file with its right sum; the source archive carries the time stamp and the version.

reports_release_files(expected ${version})
file(GLOB present RELATIVE "${dist}" "${dist}/*")
list(SORT present)
differ("dist/, as the release makes it" "${present}" "${expected}")
# The README shows V for the version.
file(READ "${root}/README.md" readme)
string(REGEX MATCH "\n## Download\n.*" download "${readme}")
string(REGEX MATCHALL "\n[|] `[^`]+` [|]" rows "${download}")
list(TRANSFORM rows REPLACE "^\n[|] `([^`]+)` [|]$" "\\1")
list(TRANSFORM rows REPLACE "V" "${version}")
list(SORT rows)
differ("README.md's Download table, beside the files that the release makes" "${rows}"
       "${expected}")

# SHA256SUMS: every other file, and nothing else, with its right sum.
set(others ${present})
list(REMOVE_ITEM others SHA256SUMS)
if(EXISTS "${dist}/SHA256SUMS")
    file(STRINGS "${dist}/SHA256SUMS" sums)
    set(listed)
    foreach(line IN LISTS sums)
        if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
            fail("SHA256SUMS: not a sum: ${line}")
            continue()
        endif()
        list(APPEND listed "${CMAKE_MATCH_2}")
        set(sum ${CMAKE_MATCH_1})
        if(EXISTS "${dist}/${CMAKE_MATCH_2}")
            file(SHA256 "${dist}/${CMAKE_MATCH_2}" actual)
            if(NOT actual STREQUAL sum)
                fail("SHA256SUMS: the sum of ${CMAKE_MATCH_2} is wrong")
            endif()
        endif()
    endforeach()
    differ("SHA256SUMS, beside every other file of dist/" "${listed}" "${others}")
endif()

# The source archive carries the time stamp and the version of the files.
set(archive "${dist}/reports-${version}.tar.gz")
if(EXISTS "${archive}")
    foreach(carried IN ITEMS .source-date-epoch=${epoch} .release-version=${version})
        string(REGEX MATCH "^([^=]+)=(.*)$" carried "${carried}")
        execute_process(
            COMMAND tar --extract --to-stdout --gzip --file "${archive}"
                    reports-${version}/${CMAKE_MATCH_1} OUTPUT_VARIABLE value
            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(NOT value STREQUAL CMAKE_MATCH_2)
            fail(
                "reports-${version}.tar.gz carries in ${CMAKE_MATCH_1} [${value}], not ${CMAKE_MATCH_2}"
            )
        endif()
    endforeach()
endif()
