# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless the man page PAGE renders without a single warning, and, with NAME, unless it
# shows the report of program NAME exactly as expected/<NAME> holds it, wherever it shows the
# report or a piece of it: the whole report, line for line, at least once; every other line
# that carries six words in a row of a report line (or a shorter line whole) is a line of a
# whole report; and every number written as the report writes its numbers (six decimals,
# after a point or a comma) is one of the report's, as it prints it.
#   cmake -D GROFF=<groff> [-D NAME=<program>] -D PAGE=<file> -P check-man.cmake

cmake_minimum_required(VERSION 3.25)

# -k reads the page's coding line (a translation is UTF-8), through standard input: groff's
# preprocessor would take non-ASCII letters of a path for the page's own. -Tutf8 has a glyph
# for each letter.
execute_process(COMMAND ${GROFF} -k -man -ww -z -Tutf8 INPUT_FILE "${PAGE}"
    RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${PAGE} does not render cleanly (status ${status}):\n${warnings}")
endif()
if(NOT NAME)
    return()
endif()

# The report is plain ASCII, and so is this rendering of it: a - stays a hyphen-minus.
execute_process(COMMAND ${GROFF} -k -man -Tascii -P-cbou INPUT_FILE "${PAGE}"
    OUTPUT_VARIABLE page ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)

# Lines as CMake lists hold them: without the page's indentation, and with the characters
# that a list would take for its own ([, ] and ;) spelled out.
function(as_lines text var)
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<open>" text "${text}")
    string(REPLACE "]" "<close>" text "${text}")
    string(REGEX REPLACE "(^|\n) +" "\\1" text "${text}")
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(${var} "${lines}" PARENT_SCOPE)
endfunction()
file(READ "${CMAKE_CURRENT_LIST_DIR}/expected/${NAME}" report)
as_lines("${report}" report)
as_lines("${page}" lines)
list(LENGTH report size)
list(LENGTH lines count)

# Every six words in a row of a report line (a shorter line whole): prose may share fewer.
set(runs)
foreach(line IN LISTS report)
    string(REGEX MATCHALL "[^ ]+" words "${line}")
    list(LENGTH words n)
    set(length 6)
    if(n LESS length)
        set(length ${n})
    endif()
    math(EXPR last "${n} - ${length}")
    foreach(i RANGE ${last})
        list(SUBLIST words ${i} ${length} run)
        list(JOIN run " " run)
        list(APPEND runs " ${run} ")
    endforeach()
endforeach()

# The lines that are part of a whole report.
set(shown 0)
set(in_report)
math(EXPR last "${count} - ${size}")
if(last GREATER_EQUAL 0)
    foreach(i RANGE ${last})
        list(SUBLIST lines ${i} ${size} block)
        if(block STREQUAL report)
            math(EXPR shown "${shown} + 1")
            math(EXPR end "${i} + ${size} - 1")
            foreach(j RANGE ${i} ${end})
                list(APPEND in_report ${j})
            endforeach()
        endif()
    endforeach()
endif()

set(decimals "-?[0-9]+[.,][0-9][0-9][0-9][0-9][0-9][0-9]")
string(REGEX MATCHALL "${decimals}" numbers "${report}")
set(strays)
set(i 0)
foreach(line IN LISTS lines)
    set(piece OFF)
    string(REGEX MATCHALL "${decimals}" shown_numbers "${line}")
    foreach(number IN LISTS shown_numbers)
        if(NOT number IN_LIST numbers)
            set(piece ON)
        endif()
    endforeach()
    foreach(run IN LISTS runs)
        string(FIND " ${line} " "${run}" at)
        if(NOT at EQUAL -1)
            set(piece ON)
            break()
        endif()
    endforeach()
    if(piece AND NOT i IN_LIST in_report)
        list(APPEND strays "${line}")
    endif()
    math(EXPR i "${i} + 1")
endforeach()

if(shown EQUAL 0 OR strays)
    list(JOIN report "\n" report)
    list(JOIN strays "\n  " strays)
    message(FATAL_ERROR "${PAGE} shows the report of ${NAME} ${shown} times whole, and a piece "
        "of it in a line that is not the report:\n  ${strays}\nThe report:\n${report}\n\n"
        "The page:\n${page}")
endif()
