# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Draws the picture of each program, pictures/<program>.svg, from the report that the built
# program prints, with gnuplot and pictures/<program>.gp:
#   cmake -D BIN=<dir of the programs> -D GNUPLOT=<gnuplot> -D "PROGRAMS=<programs>" -D OUT=<dir>
#         [-D CHECK=ON] -P pictures/draw.cmake
# The numbers of the report, in order, become the gnuplot variables that the line
# "# values: ..." of <program>.gp names, "_" for a number that it leaves out. A number is one
# that stands after a space or a sign, not a digit in a name such as x1 or x^2.
# With CHECK, draws them in OUT and fails unless each shows what the committed one shows:
# the same texts, numbers and labels; gnuplot's versions write other bytes for the same shapes.

cmake_minimum_required(VERSION 3.25)

set(here "${CMAKE_CURRENT_LIST_DIR}")

# The texts that an SVG shows, sorted, without gnuplot's own (its name, version and groups).
function(shown_texts svg var)
    file(READ "${svg}" text)
    string(REGEX MATCHALL ">[^<]*[^<\t\n ][^<]*<" texts "${text}")
    list(TRANSFORM texts STRIP)
    list(FILTER texts EXCLUDE REGEX "^>(Gnuplot|Produced by GNUPLOT .*|gnuplot_plot_[0-9]+)<$")
    list(SORT texts)
    set(${var} "${texts}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${OUT}")
foreach(program IN LISTS PROGRAMS)
    set(script "${here}/${program}.gp")
    file(STRINGS "${script}" values REGEX "^# values: " LIMIT_COUNT 1)
    if(NOT values)
        message(FATAL_ERROR "pictures/${program}.gp has no line \"# values: ...\", which names "
                            "the numbers of the report of ${program} in order")
    endif()
    string(REGEX REPLACE "^# values: " "" values "${values}")
    string(REGEX MATCHALL "[^ ]+" values "${values}")

    execute_process(COMMAND "${BIN}/${program}" OUTPUT_VARIABLE report COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[^A-Za-z0-9^.]-?[0-9]+([.][0-9]+)?" numbers " ${report}")
    list(TRANSFORM numbers REPLACE "^[^0-9-]" "")
    list(LENGTH values wanted)
    list(LENGTH numbers found)
    if(NOT wanted EQUAL found)
        message(FATAL_ERROR "the report of ${program} holds ${found} numbers (${numbers}), and "
                            "pictures/${program}.gp reads ${wanted} (${values}):\n${report}")
    endif()
    set(settings "out='${OUT}/${program}.svg'")
    foreach(name number IN ZIP_LISTS values numbers)
        if(NOT name STREQUAL "_")
            string(APPEND settings "; ${name}=${number}")
        endif()
    endforeach()
    execute_process(COMMAND "${GNUPLOT}" -e "${settings}" "${script}"
                    WORKING_DIRECTORY "${here}" COMMAND_ERROR_IS_FATAL ANY)

    if(CHECK)
        shown_texts("${OUT}/${program}.svg" drawn)
        shown_texts("${here}/${program}.svg" committed)
        if(NOT drawn STREQUAL committed)
            message(
                FATAL_ERROR
                    "pictures/${program}.svg does not show what ${program} prints "
                    "now:\n  it shows ${committed}\n  drawn now ${drawn}\n"
                    "Draw it again with: cmake --build --preset default --target pictures")
        endif()
    endif()
endforeach()
