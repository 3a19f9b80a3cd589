# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless PROGRAM_FILE, stripped as its install strips it and compressed with gzip -9n, as its
# archive packs it, weighs no more than KIB KiB, its machine's bound (cmake/machines.txt):
# so that a program that grows fails here, not at the end of a release.
#   cmake -D STRIP=<strip> -D PROGRAM_FILE=<file> -D KIB=<bound> -D MACHINE=<machine>
#         -P check-size.cmake

cmake_minimum_required(VERSION 3.25)

set(copy "${PROGRAM_FILE}.stripped")
execute_process(COMMAND ${STRIP} --remove-section=.comment --remove-section=.note -o "${copy}"
                        "${PROGRAM_FILE}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND gzip -9n --stdout "${copy}" OUTPUT_FILE "${copy}.gz" COMMAND_ERROR_IS_FATAL
                                                                ANY)
file(SIZE "${copy}.gz" size)
file(REMOVE "${copy}" "${copy}.gz")
math(EXPR bound "${KIB} * 1024")
if(size GREATER bound)
    message(FATAL_ERROR "${PROGRAM_FILE} weighs ${size} bytes, stripped and compressed: more than "
                        "the ${KIB} KiB that cmake/machines.txt allows each program for ${MACHINE}")
endif()
message(STATUS "${PROGRAM_FILE} weighs ${size} bytes, stripped and compressed, of ${bound}")
