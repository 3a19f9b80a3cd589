# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless every LOAD segment of PROGRAM_FILE is aligned to at least KIB KiB, the largest
# page size of the kernels of its machine (cmake/machines.txt): a kernel with larger pages
# than a segment's alignment cannot map the program. Its GNU_RELRO segment, where it has one,
# must end on such a page's boundary too: the start-up, like a loader, protects the segment's
# pages up to the one that holds its end, not that one, which may hold writable data, so that
# on a kernel with larger pages than the segment's end is aligned to, a part of it (or all of
# it: it is smaller than a page) would stay writable.
#   cmake -D READELF=<readelf> -D PROGRAM_FILE=<file> -D KIB=<page size> -P check-pages.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${READELF} --wide --program-headers "${PROGRAM_FILE}"
                OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "\n +LOAD +[^\n]+ 0x([0-9a-f]+)" loads "${elf}")
if(NOT loads)
    message(FATAL_ERROR "${PROGRAM_FILE} has no LOAD segment")
endif()
math(EXPR page "${KIB} * 1024")
foreach(load IN LISTS loads)
    string(REGEX MATCH "0x([0-9a-f]+)$" align "${load}")
    math(EXPR align "${align}")
    if(align LESS page)
        string(STRIP "${load}" load)
        message(FATAL_ERROR "${PROGRAM_FILE}: a LOAD segment aligned to ${align} bytes, less than "
                            "the ${page}-byte pages of its machine's kernels:\n  ${load}")
    endif()
endforeach()
set(hex "0x([0-9a-f]+)")
if(elf MATCHES "\n +GNU_RELRO +${hex} +${hex} +${hex} +${hex} +${hex}")
    math(EXPR end "(0x${CMAKE_MATCH_2} + 0x${CMAKE_MATCH_5}) % ${page}")
    if(NOT end EQUAL 0)
        message(FATAL_ERROR "${PROGRAM_FILE}: its GNU_RELRO segment ends ${end} bytes past a "
                            "boundary of the ${page}-byte pages of its machine's kernels")
    endif()
endif()
message(STATUS "${PROGRAM_FILE}: every LOAD segment is aligned to ${page} bytes or more, and "
               "the GNU_RELRO segment, if any, ends on such a boundary")
