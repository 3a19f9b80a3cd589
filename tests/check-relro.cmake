# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless RELRO is in effect while PROGRAM_FILE runs: every whole page of its GNU_RELRO
# segment mapped read-only. The program runs with its standard output on a full pipe that
# nobody reads, so that it stops in its write, after its start-up; its memory map is read
# then, from outside (under qemu-user, from the emulator's map, where the program's memory
# is one block at a fixed distance from its own addresses), and the program is ended.
#   cmake -D READELF=<readelf> -D PROGRAM_FILE=<file> [-D "EMULATOR=<command>"]
#         [-D WORK=<file prefix>] -P check-relro.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT WORK)
    get_filename_component(name "${PROGRAM_FILE}" NAME)
    set(WORK "${CMAKE_CURRENT_BINARY_DIR}/${name}.relro")
endif()
file(REAL_PATH "${PROGRAM_FILE}" program)

execute_process(COMMAND ${READELF} --wide --program-headers "${PROGRAM_FILE}"
                OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
set(hex "0x([0-9a-f]+)")
if(NOT elf MATCHES "\n +GNU_RELRO +${hex} +${hex} +${hex} +${hex} +${hex}")
    message(FATAL_ERROR "${PROGRAM_FILE} has no GNU_RELRO segment")
endif()
set(relro_start 0x${CMAKE_MATCH_2})
set(relro_size 0x${CMAKE_MATCH_5})

if(NOT EXISTS /proc/self/maps)
    message(FATAL_ERROR "/proc is not mounted: the program's memory map cannot be read")
endif()

# A pipe holds 64 KiB: what head writes first fills it, so that the program's write waits.
file(REMOVE "${WORK}.pid" "${WORK}.maps")
execute_process(
    COMMAND
        sh -c
        [[
    pid_file=$1 maps=$2
    shift 2
    { head -c 65536 /dev/zero && sh -c 'echo $$ >"$0" && exec "$@"' "$pid_file" "$@"; } | sleep 60 &
    for _ in $(seq 100); do
        if [ -s "$pid_file" ] && grep -q pipe_write "/proc/$(cat "$pid_file")/wchan" 2>/dev/null; then
            cp "/proc/$(cat "$pid_file")/maps" "$maps"
            break
        fi
        sleep 0.1
    done
    [ -s "$pid_file" ] && kill "$(cat "$pid_file")"
    kill $!
    wait
    ]] sh "${WORK}.pid" "${WORK}.maps" ${EMULATOR} "${PROGRAM_FILE}"
    RESULT_VARIABLE status
    ERROR_VARIABLE error)
if(NOT EXISTS "${WORK}.maps")
    message(FATAL_ERROR "${PROGRAM_FILE} did not stop in its write to a full pipe within 10 s "
                        "(status ${status}):\n${error}")
endif()
execute_process(COMMAND getconf PAGESIZE OUTPUT_VARIABLE page OUTPUT_STRIP_TRAILING_WHITESPACE
                                                              COMMAND_ERROR_IS_FATAL ANY)

# The mappings: start, end, permissions, offset in the file, and the file.
file(STRINGS "${WORK}.maps" lines ENCODING UTF-8) # a path may hold letters beyond ASCII
set(base)
set(mappings)
foreach(line IN LISTS lines)
    if(line MATCHES "^ffffffff") # the kernel's vsyscall page, beyond what math() counts
        continue()
    endif()
    if(line MATCHES "^([0-9a-f]+)-([0-9a-f]+) ([rwxps-]+) ([0-9a-f]+) [^ ]+ [0-9]+ +(.*)$")
        set(start 0x${CMAKE_MATCH_1})
        set(offset ${CMAKE_MATCH_4})
        set(file "${CMAKE_MATCH_5}")
        list(APPEND mappings "${start} 0x${CMAKE_MATCH_2} ${CMAKE_MATCH_3}")
        if(NOT base AND file STREQUAL program AND offset MATCHES "^0+$")
            set(base ${start})
        endif()
    endif()
endforeach()
if(NOT base)
    message(FATAL_ERROR "no mapping of ${program} at its first byte in its memory map:\n"
                        "${lines}")
endif()

# The whole pages of the segment, as the program's start-up protects them; compared as
# decimal numbers, as math() gives them.
math(EXPR from "(${base} + ${relro_start}) / ${page} * ${page}")
math(EXPR to "(${base} + ${relro_start} + ${relro_size}) / ${page} * ${page}")
math(EXPR from_hex "${from}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR to_hex "${to}" OUTPUT_FORMAT HEXADECIMAL)
set(pages "${PROGRAM_FILE}'s GNU_RELRO pages ${from_hex}-${to_hex}")
if(from EQUAL to)
    message(FATAL_ERROR "${PROGRAM_FILE}'s GNU_RELRO segment has no whole page of ${page} bytes")
endif()
set(covered ${from})
foreach(mapping IN LISTS mappings)
    separate_arguments(mapping UNIX_COMMAND "${mapping}")
    list(GET mapping 0 start)
    list(GET mapping 1 end)
    list(GET mapping 2 permissions)
    math(EXPR start "${start}")
    math(EXPR end "${end}")
    if(end GREATER from AND start LESS to)
        if(permissions MATCHES "w")
            message(FATAL_ERROR "RELRO is not in effect: ${pages} are mapped ${permissions}")
        endif()
        if(start GREATER covered)
            break()
        endif()
        set(covered ${end})
    endif()
endforeach()
if(covered LESS to)
    message(FATAL_ERROR "${pages} are not all mapped")
endif()
message(STATUS "RELRO in effect: ${pages} are read-only")
