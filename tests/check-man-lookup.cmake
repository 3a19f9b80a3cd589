# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless man, looking in MANPATH only, finds for PROGRAM_NAME the page EXPECTED in the
# locale LOCALE, as a reader there would run man PROGRAM_NAME, and unless that page is SOURCE,
# the page that the reader of that language must see: man -w names the file, and man shows it.
#   cmake -D MAN=<man> -D MANPATH=<dir> -D LOCALE=<locale> -D PROGRAM_NAME=<program>
#         -D EXPECTED=<file> -D SOURCE=<page> -P check-man-lookup.cmake

cmake_minimum_required(VERSION 3.25)

set(ENV{MANPATH} "${MANPATH}")
set(ENV{LC_ALL} "${LOCALE}")
unset(ENV{LANGUAGE})
execute_process(COMMAND ${MAN} -w ${PROGRAM_NAME} OUTPUT_VARIABLE found
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT found STREQUAL EXPECTED)
    message(FATAL_ERROR "man ${PROGRAM_NAME} in locale ${LOCALE} finds ${found}, not ${EXPECTED}")
endif()

# What man shows must be SOURCE: told by the summary of its NAME line, which each language
# words its own way.
set(ENV{MANWIDTH} 200)
execute_process(COMMAND ${MAN} --no-hyphenation --no-justification -P cat ${PROGRAM_NAME}
                OUTPUT_VARIABLE shown ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(READ "${SOURCE}" source)
if(NOT source MATCHES "\n[.]SH [^\n]+\n${PROGRAM_NAME} \\\\- ([^\n]+)\n")
    message(FATAL_ERROR "${SOURCE} has no NAME line")
endif()
string(FIND "${shown}" "${CMAKE_MATCH_1}" at)
if(at EQUAL -1)
    message(
        FATAL_ERROR "man ${PROGRAM_NAME} in locale ${LOCALE} shows another page than ${SOURCE}, "
                    "whose summary is \"${CMAKE_MATCH_1}\":\n${shown}")
endif()
