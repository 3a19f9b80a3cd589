# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless PROGRAM needs nothing from the machine it runs on: no program interpreter (the
# dynamic loader) and no shared library.
#   cmake -D READELF=<readelf> -D PROGRAM=<file> -P check-static.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${READELF} --wide --program-headers --dynamic ${PROGRAM}
    OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "Requesting program interpreter: [^]]+|\\(NEEDED\\)[^\n]+" needs "${elf}")
if(needs)
    list(JOIN needs "\n  " needs)
    message(FATAL_ERROR "${PROGRAM} is not statically linked:\n  ${needs}")
endif()
