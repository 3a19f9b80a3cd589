# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Runs one program in one case and checks what it did:
#   cmake -D NAME=<program> -D CASE=<case> [-D CRLF=ON] -P run-case.cmake -- <command...>
# CRLF allows each line break of the report to come out as CR LF, as a text-mode
# standard output writes it; nothing else may differ.
#
# The stdin-silent case allows the program WAIT seconds (default 2) to end, and runs this
# script twice more, as the two ends of a pipe:
#   cmake -D ROLE=hold -D WORK=<prefix> -D WAIT=<s> -P run-case.cmake | cmake -D ROLE=run ... -- <command...>
# "run" runs the command on that pipe, its output to <prefix>.out and <prefix>.err, and writes
# its status to <prefix>.status; "hold" keeps the pipe open, silent, until that file exists, or
# gives up after WAIT seconds and leaves <prefix>.waited behind, so that a command reading its
# standard input ends all the same.

cmake_minimum_required(VERSION 3.25)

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

if(ROLE STREQUAL "hold")
    string(TIMESTAMP start "%s%f" UTC) # microseconds
    math(EXPR deadline "${start} + ${WAIT} * 1000000")
    while(NOT EXISTS "${WORK}.status")
        string(TIMESTAMP now "%s%f" UTC)
        if(now GREATER deadline)
            file(WRITE "${WORK}.waited" "")
            return()
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.02)
    endwhile()
    return()
elseif(ROLE STREQUAL "run")
    # Straight to files: a pipe through cmake would wait for whatever else holds it open.
    execute_process(COMMAND ${command}
        OUTPUT_FILE "${WORK}.out" ERROR_FILE "${WORK}.err" RESULT_VARIABLE status)
    file(WRITE "${WORK}.status" "${status}")
    return()
endif()

set(work "${CMAKE_CURRENT_BINARY_DIR}/${NAME}.${CASE}")
set(out "${work}.out")
# Standard error goes to a file too: a pipe would keep execute_process waiting for whatever
# the program leaves behind holding it, such as Wine's lingering wineserver.
set(err_file "${work}.err")
set(empty "${work}.empty")
file(WRITE "${empty}" "")

# Runs the case's command with standard input from INPUT (default: empty) and standard output
# to OUTPUT (default: ${out}), and sets status.
# An empty argument is lost on the way in, so the arguments case runs its command itself.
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
endmacro()

function(as_hex_bytes var file)
    file(READ "${file}" hex HEX)
    string(REGEX REPLACE "(..)" "\\1 " hex "${hex}")
    if(CRLF)
        string(REPLACE "0d 0a " "0a " hex "${hex}")
    endif()
    set(${var} "${hex}" PARENT_SCOPE)
endfunction()

# Reads standard error into err, and fails unless the status is the one expected.
macro(expect_status expected)
    file(READ "${err_file}" err)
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

function(expect_write_error)
    expect_status(1)
    if(NOT err MATCHES "^${NAME}: [^\n]+\n$")
        message(FATAL_ERROR "standard error is not one line \"${NAME}: <reason>\":\n[${err}]")
    endif()
endfunction()

if(CASE STREQUAL "plain" OR CASE STREQUAL "installed")
    run(${command})
    expect_report()
elseif(CASE STREQUAL "arguments")
    set(thousand)
    foreach(i RANGE 1000)
        list(APPEND thousand "a${i}")
    endforeach()
    execute_process(COMMAND ${command} --help -h --version -v -- "" "two words" "%s%n%s" - ${thousand}
        INPUT_FILE "${empty}" OUTPUT_FILE "${out}" ERROR_FILE "${err_file}" RESULT_VARIABLE status)
    expect_report()
elseif(CASE STREQUAL "stdin-data")
    run(${command} INPUT "${CMAKE_CURRENT_LIST_DIR}/numbers.txt")
    expect_report()
elseif(CASE STREQUAL "stdin-silent")
    set(end -D WORK=${work} -D WAIT=${WAIT} -P "${CMAKE_CURRENT_LIST_FILE}")
    file(REMOVE "${work}.status" "${work}.waited")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -D ROLE=hold ${end}
        COMMAND ${CMAKE_COMMAND} -D ROLE=run ${end} -- ${command}
        COMMAND_ERROR_IS_FATAL ANY)
    if(EXISTS "${work}.waited")
        message(FATAL_ERROR "the program took more than ${WAIT} s: it waited for its standard input")
    endif()
    file(READ "${work}.status" status)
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
else()
    message(FATAL_ERROR "unknown case '${CASE}'")
endif()
