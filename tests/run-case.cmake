# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Runs one program in one case of the case table (cases.cmake) and checks what it did:
#   cmake -D NAME=<program> -D CASE=<case> [-D CRLF=ON] [-D WAIT=<s>] [-D LOCALE=<locale>]
#         [-D WORK=<file prefix>] -P run-case.cmake -- <command...>
# CRLF allows each line break of the report to come out as CR LF, as a text-mode standard
# output writes it; nothing else may differ. The stdin-silent case allows the program WAIT
# seconds (default 2) to end. The locale case runs in LOCALE, or is skipped without one.
# A command run by Wine (its emulator names wine) that exits 1 with nothing on standard error
# did not start: it runs once more, with Wine's errors shown, and that run is judged.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/cases.cmake)

set(command)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(DEFINED after_dashes)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(after_dashes TRUE)
    endif()
endforeach()
if(NOT WAIT)
    set(WAIT 2)
endif()
if(NOT WORK)
    set(WORK "${CMAKE_CURRENT_BINARY_DIR}/${NAME}.${CASE}")
endif()
set(wine OFF)
if(command MATCHES "(^|;|/)wine(;|$)")
    set(wine ON)
    foreach(limit IN LISTS REPORTS_WINE_LIMITS)
        if(limit MATCHES "^${CASE}: (.+)$")
            message("skipped: a known Wine limitation: ${CMAKE_MATCH_1}")
            return()
        endif()
    endforeach()
endif()

set(out "${WORK}.out")
# Standard error goes to a file too: a pipe would keep execute_process waiting for whatever
# the program leaves behind holding it, such as Wine's lingering wineserver.
set(err_file "${WORK}.err")
set(empty "${WORK}.empty")
file(WRITE "${empty}" "")

# Runs <command...> with standard input from INPUT (default: empty) and standard output to
# OUTPUT (default: ${out}), and sets status.
macro(run)
    cmake_parse_arguments(run "" "INPUT;OUTPUT" "" ${ARGN})
    if(NOT run_INPUT)
        set(run_INPUT "${empty}")
    endif()
    if(NOT run_OUTPUT)
        set(run_OUTPUT "${out}")
    endif()
    execute_process(COMMAND ${run_UNPARSED_ARGUMENTS}
        INPUT_FILE "${run_INPUT}" OUTPUT_FILE "${run_OUTPUT}" ERROR_FILE "${err_file}"
        RESULT_VARIABLE status)
    file(READ "${err_file}" err)
    if(wine AND status STREQUAL "1" AND err STREQUAL "" AND NOT CASE STREQUAL "stdout-stderr-closed")
        list(TRANSFORM run_UNPARSED_ARGUMENTS REPLACE "^WINEDEBUG=.*" "WINEDEBUG=err+all")
        execute_process(COMMAND ${run_UNPARSED_ARGUMENTS}
            INPUT_FILE "${run_INPUT}" OUTPUT_FILE "${run_OUTPUT}" ERROR_FILE "${err_file}"
            RESULT_VARIABLE status)
        file(READ "${err_file}" err)
        message("Wine exited 1 and said nothing; once more, with its errors shown (status "
            "${status}):\n${err}")
        # What Wine says of itself is not the program's.
        string(REGEX REPLACE "(^|\n)[0-9a-f]+:err:[^\n]*" "" err "${err}")
        string(REGEX REPLACE "^\n+" "" err "${err}")
    endif()
endmacro()

function(as_hex_bytes var file)
    file(READ "${file}" hex HEX)
    string(REGEX REPLACE "(..)" "\\1 " hex "${hex}")
    if(CRLF)
        string(REPLACE "0d 0a " "0a " hex "${hex}")
    endif()
    set(${var} "${hex}" PARENT_SCOPE)
endfunction()

macro(expect_status expected)
    if(NOT status STREQUAL "${expected}")
        message(FATAL_ERROR "exit status ${status}, expected ${expected}; standard error:\n${err}")
    endif()
endmacro()

function(expect_report)
    expect_status(0)
    if(NOT err STREQUAL "")
        message(FATAL_ERROR "standard error is not empty:\n${err}")
    endif()
    as_hex_bytes(actual "${out}")
    as_hex_bytes(expected "${CMAKE_CURRENT_LIST_DIR}/expected/${NAME}")
    if(NOT actual STREQUAL expected)
        file(READ "${out}" text)
        message(FATAL_ERROR "standard output differs from expected/${NAME}:\n"
            "expected bytes: ${expected}\nactual bytes:   ${actual}\nactual text: [${text}]")
    endif()
endfunction()

# A failed write: status 1, and the line "<program>: <reason>", where <reason> matches
# <reason-regex> (by default any reason).
function(expect_write_error)
    set(reason "[^\n]+")
    if(ARGC GREATER 0)
        set(reason "${ARGV0}")
    endif()
    expect_status(1)
    if(NOT err MATCHES "^${NAME}: ${reason}\n$")
        message(FATAL_ERROR "standard error is not one line \"${NAME}: ${reason}\":\n[${err}]")
    endif()
endfunction()

# A pipe that nobody reads any more when the program writes: its reader has ended long
# before. With <disposition> "ignored", SIGPIPE is ignored. Sets status and err to the
# program's.
function(run_on_broken_pipe disposition)
    file(REMOVE "${WORK}.broken.status")
    # No semicolon in the script: it would split the argument, as a CMake list.
    run(sh -c [[
        if [ "$1" = ignored ]
        then trap '' PIPE
        fi
        out=$0
        shift
        {
            sleep 1
            "$@" 2>"$out"
            echo $? >"$out.status"
        } | :
        ]] "${WORK}.broken" ${disposition} ${command})
    file(READ "${WORK}.broken.status" status)
    string(STRIP "${status}" status)
    file(READ "${WORK}.broken" err)
    set(status "${status}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

if(CASE STREQUAL "plain" OR CASE STREQUAL "installed")
    run(${command})
    expect_report()
elseif(CASE STREQUAL "arguments")
    # An empty argument is lost on the way through run(), so this case runs its command itself.
    set(thousand)
    foreach(i RANGE 1000)
        list(APPEND thousand "a${i}")
    endforeach()
    execute_process(COMMAND ${command} --help -h --version -v -- "" "two words" "%s%n%s" - ${thousand}
        INPUT_FILE "${empty}" OUTPUT_FILE "${out}" ERROR_FILE "${err_file}" RESULT_VARIABLE status)
    file(READ "${err_file}" err)
    expect_report()
elseif(CASE STREQUAL "stdin-data")
    run(${command} INPUT "${CMAKE_CURRENT_LIST_DIR}/numbers.txt")
    expect_report()
elseif(CASE STREQUAL "stdin-silent")
    # Standard input is a named pipe that sleep holds open, silent, for WAIT seconds: the
    # program ends at once unless it reads its input.
    file(REMOVE "${WORK}.fifo")
    string(TIMESTAMP start "%s%f" UTC)
    run(sh -c [[mkfifo "$0" && { sleep "$1" >"$0" & } && shift && exec "$@" <"$0"]]
        "${WORK}.fifo" ${WAIT} ${command})
    string(TIMESTAMP end "%s%f" UTC)
    math(EXPR took "(${end} - ${start}) / 1000")
    expect_report()
    if(took GREATER_EQUAL "${WAIT}000")
        message(FATAL_ERROR "the program took ${took} ms, as long as its input was held open: "
            "it waited for its standard input")
    endif()
elseif(CASE STREQUAL "locale")
    if(NOT LOCALE)
        message("skipped: no Czech locale (cs_CZ.UTF-8) is installed")
        return()
    endif()
    run(${CMAKE_COMMAND} -E env LC_ALL=${LOCALE} LANG=${LOCALE} LC_NUMERIC=${LOCALE} ${command})
    expect_report()
elseif(CASE STREQUAL "stdin-closed")
    run(sh -c [[exec "$@" <&-]] sh ${command})
    expect_report()
elseif(CASE STREQUAL "stdout-full")
    run(${command} OUTPUT /dev/full)
    expect_write_error()
elseif(CASE STREQUAL "stdout-closed")
    run(sh -c [[exec "$@" >&-]] sh ${command})
    expect_write_error()
elseif(CASE STREQUAL "stdout-stdin-closed")
    run(sh -c [[exec "$@" >&- <&-]] sh ${command})
    expect_write_error()
elseif(CASE STREQUAL "stdout-stderr-closed")
    run(sh -c [[exec "$@" >&- 2>&-]] sh ${command})
    expect_status(1)
elseif(CASE STREQUAL "sigpipe-default")
    run_on_broken_pipe(default)
    expect_status(141)
    if(NOT err STREQUAL "")
        message(FATAL_ERROR "killed by SIGPIPE, yet standard error is not empty:\n${err}")
    endif()
elseif(CASE STREQUAL "sigpipe-ignored")
    run_on_broken_pipe(ignored)
    if(wine)
        # Wine reports every failed write as "Invalid argument": the status tells.
        expect_write_error()
    else()
        expect_write_error("Broken pipe")
    endif()
else()
    message(FATAL_ERROR "unknown case '${CASE}'")
endif()
