# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Draws the picture of each calculation, docs/<program>.svg, from the report that the built
# program prints, with gnuplot and docs/<program>.gp:
#   cmake -D BIN=<dir of the programs> -D GNUPLOT=<gnuplot> -D OUT=<dir> [-D CHECK=ON]
#         -P docs/pictures.cmake
# With CHECK, draws them in OUT and fails unless each is the committed docs/<program>.svg.

cmake_minimum_required(VERSION 3.25)

set(docs "${CMAKE_CURRENT_LIST_DIR}")
set(number "(-?[0-9][0-9.]*)") # one group each: CMake counts at most nine

# Runs <program> and matches its report against <regex>: <var>_<n> is the n-th match.
function(read_report program regex var)
    execute_process(COMMAND "${BIN}/${program}" OUTPUT_VARIABLE report COMMAND_ERROR_IS_FATAL ANY)
    if(NOT report MATCHES "${regex}")
        message(FATAL_ERROR "the report of ${program} is not as docs/pictures.cmake reads it:\n"
            "${report}")
    endif()
    foreach(n RANGE 1 9)
        set(${var}_${n} "${CMAKE_MATCH_${n}}" PARENT_SCOPE)
    endforeach()
endfunction()

# Draws <program>'s picture with the gnuplot variables <settings>.
function(draw program settings)
    file(MAKE_DIRECTORY "${OUT}")
    execute_process(COMMAND "${GNUPLOT}" -e "out='${OUT}/${program}.svg'; ${settings}"
            "${docs}/${program}.gp"
        WORKING_DIRECTORY "${docs}" COMMAND_ERROR_IS_FATAL ANY)
    if(CHECK)
        file(SHA256 "${OUT}/${program}.svg" drawn)
        file(SHA256 "${docs}/${program}.svg" committed)
        if(NOT drawn STREQUAL committed)
            message(FATAL_ERROR "docs/${program}.svg does not show what ${program} prints now. "
                "Draw it again with: cmake --build --preset default --target pictures")
        endif()
    endif()
endfunction()

read_report(credit
    "^Pri pujcce ${number} ECU na ([0-9]+) roky s urokem ${number} % splatime ${number} ECU "
    m)
draw(credit "principal=${m_1}; years=${m_2}; rate=${m_3}; repaid=${m_4}")

read_report(affine "^Rovnice ${number}x[+]${number}=0 ma reseni x=${number}\n$" m)
draw(affine "a=${m_1}; b=${m_2}; root=${m_3}")

read_report(parabola
    "^Kvadraticka rovnice ${number}x\\^2 [+] ${number}x [+]${number}=0 ma reseni:\nx1=${number}\nx2=${number}\n$"
    m)
draw(parabola "a=${m_1}; b=${m_2}; c=${m_3}; x1=${m_4}; x2=${m_5}")
