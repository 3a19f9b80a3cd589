# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The verification's part on what the shipped files hold (tools/verify.cmake): every shipped
# copy of a file of the commit is that file, byte for byte, or is made from it by a named
# step: LICENSE; the README, as reports_shipped_readme() makes it for the archives, which then
# link to no file that they do not ship; each program's man page, in each language; and the
# overview pages, as reports_man_overview() makes them. The source archive holds exactly the
# commit's files, each as the commit has it, and .source-date-epoch and .release-version.

include(${root}/cmake/overview.cmake)

set(commit "${scratch}/commit")
reports_commit_files("${root}" "${commit}")

# What each shipped copy must be.
set(expected "${scratch}/expected")
reports_shipped_readme("${commit}/README.md" "${expected}/README.md")
file(COPY "${commit}/LICENSE" DESTINATION "${expected}")
foreach(language IN ITEMS . ${REPORTS_MAN_LANGUAGES})
    cmake_path(SET pages NORMALIZE "${commit}/man/${language}/")
    cmake_path(SET section NORMALIZE "${expected}/share/man/${language}/")
    foreach(program IN LISTS REPORTS_PROGRAMS)
        file(COPY "${pages}${program}.1" DESTINATION "${section}man1")
    endforeach()
    reports_man_overview("${commit}" ${language} "${section}man7/reports.7")
endforeach()

# same(<what> <shipped> <expected>) fails unless both hold the same bytes; <shipped> may be
# gzip-compressed, as <shipped>.gz.
function(same what shipped expected)
    if(EXISTS "${shipped}.gz")
        execute_process(COMMAND gzip -dc "${shipped}.gz" OUTPUT_FILE "${scratch}/unpacked"
                                                                     COMMAND_ERROR_IS_FATAL ANY)
        set(shipped "${scratch}/unpacked")
    endif()
    if(NOT EXISTS "${shipped}")
        return() # the listing of its archive names what is missing
    endif()
    file(SHA256 "${shipped}" is)
    file(SHA256 "${expected}" should)
    if(NOT is STREQUAL should)
        fail("${what} is not as the commit makes it")
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

# The archives, and the .deb, which ships the man pages.
set(shipments)
foreach(machine IN LISTS machines)
    set(top reports-${version}-linux-${machine})
    list(APPEND shipments "${top}.tar.gz=${scratch}/${machine}/${top}")
endforeach()
set(top reports-${version}-windows-x86_64)
list(APPEND shipments "${top}.zip=${scratch}/windows/${top}" "${deb}=${scratch}/deb/usr")
foreach(shipment IN LISTS shipments)
    string(REGEX MATCH "^([^=]+)=(.+)$" shipment "${shipment}")
    set(file "${CMAKE_MATCH_1}")
    set(dir "${CMAKE_MATCH_2}")
    if(NOT IS_DIRECTORY "${dir}")
        continue()
    endif()
    if(NOT file MATCHES "[.]deb$")
        same("${file}: LICENSE" "${dir}/LICENSE" "${expected}/LICENSE")
        same("${file}: README.md" "${dir}/README.md" "${expected}/README.md")
        if(EXISTS "${dir}/README.md")
            file(READ "${dir}/README.md" readme)
            string(REGEX MATCHALL "\\]\\([^)]+\\)" links "${readme}")
            if(links)
                fail("${file}: its README links to what it does not ship: ${links}")
            endif()
        endif()
    endif()
    if(IS_DIRECTORY "${dir}/share/man")
        file(GLOB_RECURSE pages RELATIVE "${expected}" "${expected}/share/man/*")
        foreach(page IN LISTS pages)
            same("${file}: ${page}" "${dir}/${page}" "${expected}/${page}")
        endforeach()
    endif()
endforeach()

# The source archive: the commit's files, each as it is, and the two that the release adds.
set(source "${scratch}/source/reports-${version}")
if(IS_DIRECTORY "${source}")
    file(GLOB_RECURSE files RELATIVE "${commit}" "${commit}/*")
    file(GLOB_RECURSE shipped RELATIVE "${source}" "${source}/*")
    list(APPEND files .source-date-epoch .release-version)
    list(SORT files)
    list(SORT shipped)
    differ("reports-${version}.tar.gz, beside the commit's files" "${shipped}" "${files}")
    list(REMOVE_ITEM files .source-date-epoch .release-version)
    foreach(file IN LISTS files)
        same("reports-${version}.tar.gz: ${file}" "${source}/${file}" "${commit}/${file}")
    endforeach()
endif()
