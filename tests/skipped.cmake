# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# A test that ctest reports as skipped, for <reason>, as its SKIP_REGULAR_EXPRESSION reads the
# line "skipped: <reason>"; but where what it is skipped for lacking, <lacking>, is there after
# all, it fails, so that a skip cannot hide a test that could run. <lacking> is the Czech
# locale (locale), which a program started in it must find, or a program on PATH:
#   cmake -D "REASON=<reason>" [-D LACKING=locale|<program>] -P skipped.cmake

cmake_minimum_required(VERSION 3.25)
set(there)
if(LACKING STREQUAL "locale")
    execute_process(COMMAND env LC_ALL=cs_CZ.UTF-8 locale charmap OUTPUT_VARIABLE charmap
                    ERROR_QUIET)
    if(charmap STREQUAL "UTF-8\n")
        set(there "the locale cs_CZ.UTF-8 is installed")
    endif()
elseif(LACKING)
    execute_process(COMMAND sh -c [[command -v "$1"]] sh ${LACKING} OUTPUT_VARIABLE found
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE missing)
    if(NOT missing)
        set(there "${LACKING} is installed, as ${found}")
    endif()
endif()
if(there)
    message(FATAL_ERROR "the test is skipped for the lack of ${LACKING}, yet ${there}: "
                        "the test that it stands for must run")
endif()
message("skipped: ${REASON}")
