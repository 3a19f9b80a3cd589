# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The verification's part on the source archive (tools/verify.cmake), as unpacked into
# <scratch>/source: every file says its copyright and licence (reuse lint), and the README's
# two lines, as its own tools/setup.txt holds them, pass in it.

set(source "${scratch}/source/reports-${version}")
if(IS_DIRECTORY "${source}")
    execute_process(
        COMMAND reuse lint
        WORKING_DIRECTORY "${source}"
        OUTPUT_VARIABLE out
        ERROR_VARIABLE out
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        fail("reports-${version}.tar.gz: reuse lint fails in the unpacked source:\n${out}")
    endif()
    include("${source}/tools/setup.cmake" OPTIONAL RESULT_VARIABLE found)
    if(NOT found)
        fail("reports-${version}.tar.gz: no tools/setup.cmake, whose lines build and test it")
    else()
        reports_setup(source_setup)
        foreach(line IN ITEMS "${source_setup_run}" "${source_setup_test}")
            execute_process(
                COMMAND sh -c "${line}"
                WORKING_DIRECTORY "${source}"
                OUTPUT_VARIABLE out
                ERROR_VARIABLE out
                RESULT_VARIABLE status)
            if(NOT status EQUAL 0)
                reports_tail(tail "${out}" 3000)
                fail("reports-${version}.tar.gz: the README's line fails in the unpacked source "
                     "(status ${status}): ${line}\n${tail}")
                break()
            endif()
        endforeach()
    endif()
endif()
