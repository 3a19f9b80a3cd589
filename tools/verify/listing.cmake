# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The verification's first part (tools/verify.cmake): dist/ holds exactly the files that the
# release makes, and the README's Download table a row for each; SHA256SUMS lists every other
# file with its right sum; the bill of materials names each other file with its sum and, for
# each archive, the packages whose notices its licenses/ holds (contains_<file>, for the
# archives' part); the source archive carries the time stamp and the version.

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

# The bill of materials: a package for each other file, with its sum; for each archive, the
# packages it contains.
set(sbom "${dist}/reports-${version}.spdx.json")
if(EXISTS "${sbom}")
    file(READ "${sbom}" json)
    string(JSON spdx ERROR_VARIABLE error GET "${json}" spdxVersion)
    if(error OR NOT spdx STREQUAL "SPDX-2.3")
        fail("${sbom} is not an SPDX 2.3 document: ${error}")
    else()
        string(JSON count LENGTH "${json}" packages)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            string(JSON id GET "${json}" packages ${i} SPDXID)
            string(JSON name GET "${json}" packages ${i} name)
            set(name_of_${id} "${name}")
            string(JSON sum ERROR_VARIABLE error GET "${json}" packages ${i} checksums 0
                   checksumValue)
            if(NOT error)
                set(sbom_sum_${name} ${sum})
            endif()
        endforeach()
        string(JSON count LENGTH "${json}" relationships)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            string(JSON type GET "${json}" relationships ${i} relationshipType)
            string(JSON from GET "${json}" relationships ${i} spdxElementId)
            string(JSON to GET "${json}" relationships ${i} relatedSpdxElement)
            if(type STREQUAL "CONTAINS")
                list(APPEND contains_${name_of_${from}} "${name_of_${to}}")
            endif()
        endforeach()
    endif()
    list(REMOVE_ITEM others reports-${version}.spdx.json)
    foreach(file IN LISTS others)
        file(SHA256 "${dist}/${file}" actual)
        if(NOT sbom_sum_${file} STREQUAL actual)
            fail("the bill of materials names ${file} without its sum")
        endif()
    endforeach()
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
