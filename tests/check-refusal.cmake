# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless PROGRAM_FILE refuses to start where it cannot make its relocated data read-only.
# It runs natively (qemu-user cannot run under such a refusal) under strace, which makes every
# mprotect fail with EPERM, as a seccomp filter may. It must write nothing on standard output,
# the one line "<program>: cannot make its relocated data read-only: Operation not permitted"
# on standard error, in one write, and exit with STATUS. With STARTED_AS, it is started by that
# name, through a link of that name, and must still name itself as its other lines do.
#   cmake -D STRACE=<strace> -D PROGRAM_NAME=<program> -D PROGRAM_FILE=<file> -D STATUS=<n>
#         [-D STARTED_AS=<name>] [-D WORK=<file prefix>] -P check-refusal.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT WORK)
    set(WORK "${CMAKE_CURRENT_BINARY_DIR}/${PROGRAM_NAME}.refused")
endif()
set(started "${PROGRAM_FILE}")
if(STARTED_AS)
    file(REMOVE_RECURSE "${WORK}.link")
    file(MAKE_DIRECTORY "${WORK}.link")
    file(CREATE_LINK "${PROGRAM_FILE}" "${WORK}.link/${STARTED_AS}" SYMBOLIC)
    set(started "${WORK}.link/${STARTED_AS}")
endif()
execute_process(
    COMMAND ${STRACE} -f -qq -o "${WORK}.trace" -e inject=mprotect:error=EPERM "${started}"
    INPUT_FILE /dev/null
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)
set(line "${PROGRAM_NAME}: cannot make its relocated data read-only: Operation not permitted\n")
set(faults)
if(NOT status STREQUAL "${STATUS}")
    list(APPEND faults "exit status ${status}, not ${STATUS}")
endif()
if(NOT out STREQUAL "")
    list(APPEND faults "standard output is not empty: [${out}]")
endif()
if(NOT err STREQUAL line)
    list(APPEND faults "standard error is not the one line [${line}]: [${err}]")
endif()
file(STRINGS "${WORK}.trace" writes REGEX "^[0-9]+ +(write|writev)[(]2,")
list(LENGTH writes count)
if(NOT count EQUAL 1)
    list(APPEND faults "standard error had ${count} writes, not one")
endif()
if(faults)
    list(JOIN faults "\n" faults)
    message(FATAL_ERROR "${PROGRAM_FILE}, where mprotect fails:\n${faults}")
endif()
message(STATUS "${PROGRAM_FILE} refuses to start where mprotect fails, and says why")
