# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless man, looking in MANPATH only, finds for NAME the page EXPECTED in the locale
# LOCALE, as a reader there would run man NAME.
#   cmake -D MAN=<man> -D MANPATH=<dir> -D LOCALE=<locale> -D NAME=<program> -D EXPECTED=<file>
#         -P find-man.cmake

cmake_minimum_required(VERSION 3.25)

set(ENV{MANPATH} "${MANPATH}")
set(ENV{LC_ALL} "${LOCALE}")
unset(ENV{LANGUAGE})
execute_process(COMMAND ${MAN} -w ${NAME}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT found STREQUAL EXPECTED)
    message(FATAL_ERROR "man ${NAME} in locale ${LOCALE} finds ${found}, not ${EXPECTED}")
endif()
