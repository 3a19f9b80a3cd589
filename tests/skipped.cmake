# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# A test that ctest reports as skipped, for <reason>, as its SKIP_REGULAR_EXPRESSION reads the
# line "skipped: <reason>"; but where each of what it is skipped for lacking, <lacking>, one of
# which at least it lacks, is there after all, it fails, so that a skip cannot hide a test that
# could run. Each is the Czech locale (locale), which a program started in it must find, or a
# program on PATH:
#   cmake -D "REASON=<reason>" [-D LACKING=<lacking>[,<lacking>...]] -P skipped.cmake

cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" lacking "${LACKING}")
set(there)
foreach(what IN LISTS lacking)
    if(what STREQUAL "locale")
        execute_process(COMMAND env LC_ALL=cs_CZ.UTF-8 locale charmap OUTPUT_VARIABLE charmap
                        ERROR_QUIET)
        if(NOT charmap STREQUAL "UTF-8\n")
            set(there)
            break()
        endif()
        list(APPEND there "the locale cs_CZ.UTF-8 is installed")
    else()
        execute_process(COMMAND sh -c [[command -v "$1"]] sh ${what} OUTPUT_VARIABLE found
                        OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE missing)
        if(missing)
            set(there)
            break()
        endif()
        list(APPEND there "${what} is installed, as ${found}")
    endif()
endforeach()
if(there)
    list(JOIN there " and " there)
    list(JOIN lacking " or " lacking)
    message(FATAL_ERROR "the test is skipped for the lack of ${lacking}, yet ${there}: "
                        "the test that it stands for must run")
endif()
message("skipped: ${REASON}")
