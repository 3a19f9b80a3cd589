# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Runs one program in one case of the case table (cases.cmake) and judges what it did:
#   cmake -D PROGRAM_NAME=<program> -D CASE=<case> [-D CRLF=ON] [-D WINE=ON] [-D RETRY=ON]
#         [-D WAIT=<s>] [-D LOCALE=<locale>] [-D WORK=<file prefix>] -P run-case.cmake --
#         <command...>
# CRLF: each line break of the report must come out as CR LF, as a text-mode standard output
# writes it. WINE: the command runs a Windows program under Wine, and what the case table
# says of Wine holds. WAIT (default 2) is the case's $WAIT. The locale case runs in LOCALE.
# It runs every case that it is given, and skips none: the cases that cannot be shown, or lack
# what they require, are skipped where they are added (add-cases.cmake).
# Every case runs the same way: its script, with the command as "$@". With RETRY (which WINE
# implies), a command that exits 1 with nothing on standard error may not have started, as
# about one Wine start-up in ten thousand does not: where the case expects otherwise, it runs
# once more, with Wine's errors shown, and that run is judged.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/add-cases.cmake)

set(command)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(DEFINED after_dashes)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(after_dashes TRUE)
    endif()
endforeach()
if(NOT EXISTS "${CMAKE_CURRENT_LIST_DIR}/expected/${PROGRAM_NAME}")
    message(FATAL_ERROR "no expected report for ${PROGRAM_NAME}: tests/expected/${PROGRAM_NAME}")
endif()
if(NOT CASE IN_LIST REPORTS_CASES)
    message(FATAL_ERROR "no case '${CASE}' in tests/cases.cmake")
endif()
if(NOT WAIT)
    set(WAIT 2)
endif()
if(NOT WORK)
    set(WORK "${CMAKE_CURRENT_BINARY_DIR}/${PROGRAM_NAME}.${CASE}")
endif()

set(case REPORTS_CASE_${CASE})
set(expects "${${case}_EXPECTS}")
if(WINE)
    set(RETRY ON)
    if(${case}_WINE)
        set(expects "${${case}_WINE}")
    endif()
endif()

# Each run starts afresh: no file of an earlier one is left.
file(GLOB earlier "${WORK}.*")
if(earlier)
    file(REMOVE ${earlier})
endif()
set(out "${WORK}.out")
# Standard error goes to a file too: a pipe would keep execute_process waiting for whatever
# the program leaves behind holding it, such as Wine's lingering wineserver.
set(err_file "${WORK}.err")
set(empty "${WORK}.empty")
file(WRITE "${empty}" "")

# The time of day, by which a run is timed: string(TIMESTAMP) gives SOURCE_DATE_EPOCH instead
# where it is set, as the packages' builds and the release set it, and every run would take 0 ms.
unset(ENV{SOURCE_DATE_EPOCH})

# Runs the case's script, with the command as "$@", and sets status, err and took (in ms).
# The shell records the script's status, as it reports a status, in a file of its own.
function(run)
    reports_case_script(script ${CASE})
    file(REMOVE "${WORK}.status")
    string(TIMESTAMP start "%s%f" UTC)
    execute_process(
        COMMAND
            ${CMAKE_COMMAND} -E env "WORK=${WORK}" "WAIT=${WAIT}" "LOCALE=${LOCALE}"
            "STDIN_DATA=${CMAKE_CURRENT_LIST_DIR}/stdin-data.txt"
            "WITH_OUTPUT=${CMAKE_CURRENT_LIST_DIR}/with-output.pl" sh -c "${script}" sh ${ARGN}
        INPUT_FILE "${empty}"
        OUTPUT_FILE "${out}"
        ERROR_FILE "${err_file}"
        RESULT_VARIABLE shell)
    string(TIMESTAMP end "%s%f" UTC)
    math(EXPR took "(${end} - ${start}) / 1000")
    set(status "none: the shell ended with ${shell}")
    if(EXISTS "${WORK}.status")
        file(STRINGS "${WORK}.status" status LIMIT_COUNT 1)
    endif()
    file(READ "${err_file}" err)
    set(status "${status}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
    set(took "${took}" PARENT_SCOPE)
endfunction()

run(${command})
if(RETRY AND status STREQUAL "1" AND err STREQUAL "" AND NOT expects STREQUAL "status 1")
    # Wine's errors alone, which are set aside below: its fixme messages, on by default, would
    # be judged as the program's, and after a Wine session's first start, its own processes
    # write theirs on this run's standard error.
    list(TRANSFORM command REPLACE "^WINEDEBUG=.*" "WINEDEBUG=-all,err+all")
    run(${command})
    # RETRY without Wine is the stand-in for its failing start, which runs no Wine.
    set(retried "the program's start exited 1 and said nothing, as one of Wine's may; once more")
    if(WINE)
        set(retried "Wine exited 1 and said nothing; once more, with its errors shown")
    endif()
    message("${retried} (status ${status}):\n${err}")
    # What Wine says of itself is not the program's.
    string(REGEX REPLACE "(^|\n)[0-9a-f]+:err:[^\n]*" "" err "${err}")
    string(REGEX REPLACE "^\n+" "" err "${err}")
endif()

# The file's bytes, in hex, each followed by a space.
function(as_hex_bytes var file)
    file(READ "${file}" hex HEX)
    string(REGEX REPLACE "(..)" "\\1 " hex "${hex}")
    set(${var} "${hex}" PARENT_SCOPE)
endfunction()

# Each a status, as a shell reports it, or "signal <NAME>" (cases.cmake).
function(expect_status expected)
    if(NOT status STREQUAL "${expected}")
        message(FATAL_ERROR "exit status ${status}, expected ${expected}; standard error:\n${err}")
    endif()
endfunction()

if(expects STREQUAL "report")
    expect_status(0)
    if(NOT err STREQUAL "")
        message(FATAL_ERROR "standard error is not empty:\n${err}")
    endif()
    as_hex_bytes(actual "${out}")
    as_hex_bytes(expected "${CMAKE_CURRENT_LIST_DIR}/expected/${PROGRAM_NAME}")
    if(CRLF)
        string(REPLACE "0a " "0d 0a " expected "${expected}")
    endif()
    if(NOT actual STREQUAL expected)
        file(READ "${out}" text)
        message(
            FATAL_ERROR
                "standard output differs from expected/${PROGRAM_NAME}:\n"
                "expected bytes: ${expected}\nactual bytes:   ${actual}\nactual text: [${text}]")
    endif()
elseif(expects MATCHES "^error (.+)$")
    set(line "${PROGRAM_NAME}: ${CMAKE_MATCH_1}\n")
    expect_status(1)
    if(NOT err STREQUAL line)
        message(FATAL_ERROR "standard error is not the one line [${line}]:\n[${err}]")
    endif()
elseif(expects MATCHES "^status (.+)$|^signal ")
    if(CMAKE_MATCH_1)
        expect_status(${CMAKE_MATCH_1})
    else()
        expect_status("${expects}")
    endif()
    if(NOT err STREQUAL "")
        message(FATAL_ERROR "standard error is not empty:\n${err}")
    endif()
endif()
if(${case}_AT_ONCE AND took GREATER_EQUAL "${WAIT}000")
    message(FATAL_ERROR "the program took ${took} ms, as long as its input was held open: it "
                        "waited for its standard input")
endif()
