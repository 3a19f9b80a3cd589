# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Installs configuration CONFIG of the build BUILD into a fresh PREFIX, and fails unless each of
# FILES (paths relative to the prefix) is there.
#   cmake -D BUILD=<build dir> -D CONFIG=<config> -D PREFIX=<dir> -D FILES=<paths>
#         -P install-into-prefix.cmake

cmake_minimum_required(VERSION 3.25)

# A DESTDIR of the caller's would put the files elsewhere, outside the build tree.
unset(ENV{DESTDIR})
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --config "${CONFIG}" --prefix
                        "${PREFIX}" COMMAND_ERROR_IS_FATAL ANY)

foreach(file IN LISTS FILES)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
