# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Verifies a finished dist/ as users get it, and rebuilds nothing of it:
#   cmake [-D DIST=<folder>] -P tools/verify.cmake     (DIST: by default dist/)
# The release driver runs it last. It names every fault that its parts find, in tools/verify/,
# and fails unless there is none:
#   listing.cmake   dist/ holds exactly the release's files, each with its sum in SHA256SUMS,
#                   and a row of the README's Download table
#   archives.cmake  each archive holds exactly its files, with their modes, owner and times,
#                   and a Linux archive weighs no more than its bound
#   linux.cmake     each Linux archive's programs are for its machine, static and hardened,
#                   aligned to its kernels' pages, and within their bound
#   packages.cmake  the .deb and the .rpm hold exactly their files, and their fields say what
#                   they are: the name, the version, the machine and the dependency
#   contents.cmake  every shipped copy of a file of the commit is that file, or is made from it
#                   by a named step, and the source archive is the commit
#   sbom.cmake      each file carries the notices that it must, each the copyright file of
#                   the version that supplied it, and the bill of materials says so, is whole,
#                   and gives every file inside each binary file with its sums
#   cases.cmake     every shipped program passes the whole case table, and runs with RELRO
#                   in effect on Linux
#   source.cmake    reuse lint and the README's two lines pass in the unpacked source archive

cmake_minimum_required(VERSION 3.25)

get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT DIST)
    set(DIST "${root}/dist")
endif()
get_filename_component(dist "${DIST}" ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/release-files.cmake)
reports_release_epoch(epoch "${root}")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
reports_release_name(version why "${root}" ${epoch})
reports_release_packages(deb rpm ${version})
reports_linux_machine_names(machines)
set(ENV{TZ} UTC)
set(ENV{LC_ALL} C.UTF-8)
unset(ENV{CMAKE_GENERATOR})

# fail(<text>...) records a failure, its texts joined; a list in them reads as "a, b".
set(failures)
function(fail)
    set(failure "")
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE ${last})
        string(APPEND failure "${ARGV${i}}")
    endforeach()
    string(REPLACE ";" ", " failure "${failure}")
    message(STATUS "FAILED: ${failure}")
    set(failures ${failures} "${failure}" PARENT_SCOPE)
endfunction()

# differ(<what> <is> <should be>) fails naming what one list has that the other lacks.
function(differ what is should)
    set(lacking ${should})
    list(REMOVE_ITEM lacking ${is} "")
    set(extra ${is})
    list(REMOVE_ITEM extra ${should} "")
    if(lacking OR extra)
        fail("${what}: lacks [${lacking}], and has beside [${extra}]")
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE
                                                          COMMAND_ERROR_IS_FATAL ANY)
foreach(part IN ITEMS listing archives linux packages contents sbom cases source)
    include(${CMAKE_CURRENT_LIST_DIR}/verify/${part}.cmake)
endforeach()
file(REMOVE_RECURSE "${scratch}")

if(failures)
    list(LENGTH failures count)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "dist/ is not as the release makes it (${count} failures):\n  ${failures}")
endif()
message(STATUS "verified: dist/ holds the release ${version} as it must, and every shipped "
               "program passes every case")
