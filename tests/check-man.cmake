# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless the man page PAGE renders without a single warning, and, with PROGRAM_NAME,
# unless it shows the report of that program exactly as expected/<PROGRAM_NAME> holds it,
# wherever it shows the report or a piece of it: the whole report, line for line, at least
# once; every other line that carries six words in a row of a report line (or a shorter line
# whole) is a line of a whole report; and every number written as the report writes its
# numbers (six decimals, after a point or a comma) is one of the report's, as it prints it.
# Beside, the page's claims:
#   - its EXIT STATUS section lists (".B <n>") exactly the statuses below 128 of STATUSES, those
#     that the case table expects, and every other status that it names is one of them;
#   - with BIN, the folder of the built programs: every command that it shows ("$ command",
#     then the output), run by sh with BIN first on PATH, prints what it shows;
#   - with ENGLISH, the English page of which PAGE is a translation: its summary and its prose
#     are not the English page's, and it writes its language's letters beyond ASCII;
#   - with PROGRAMS, for the overview page: the pages that it lists (".BR <name> (1)") are
#     exactly the programs'.
#   cmake -D GROFF=<groff> [-D PROGRAM_NAME=<program>] -D PAGE=<file> -D STATUSES=<n>,<n>...
#         [-D BIN=<dir>] [-D ENGLISH=<file>] [-D PROGRAMS=<program>,<program>...]
#         -P check-man.cmake

cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" STATUSES "${STATUSES}")
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")

# -k reads the page's coding line (a translation is UTF-8), through standard input: groff's
# preprocessor would take non-ASCII letters of a path for the page's own. -Tutf8 has a glyph
# for each letter.
execute_process(COMMAND ${GROFF} -k -man -ww -z -Tutf8 INPUT_FILE "${PAGE}" RESULT_VARIABLE status
                ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${PAGE} does not render cleanly (status ${status}):\n${warnings}")
endif()

file(READ "${PAGE}" source)
set(claims)

# The statuses of its EXIT STATUS section (NÁVRATOVÁ HODNOTA in Czech), up to the next section.
if(NOT source MATCHES "\n[.]SH (EXIT STATUS|NÁVRATOVÁ HODNOTA)\n(.*)$")
    list(APPEND claims "no EXIT STATUS section")
else()
    string(REGEX REPLACE "\n[.]SH .*$" "" section "${CMAKE_MATCH_2}")
    string(REGEX MATCHALL "(^|\n)[.]B [0-9]+\n" listed "${section}")
    list(TRANSFORM listed REPLACE "[^0-9]" "")
    set(own)
    foreach(status IN LISTS STATUSES)
        if(status LESS 128)
            list(APPEND own ${status})
        endif()
    endforeach()
    if(NOT listed STREQUAL own)
        list(APPEND claims "its EXIT STATUS lists [${listed}], not the program's own, [${own}], "
             "that the case table expects")
    endif()
    string(REGEX MATCHALL "[0-9]+" named "${section}")
    list(FILTER named INCLUDE REGEX "^...+$")
    list(REMOVE_ITEM named 128 ${STATUSES}) # 128 plus a signal's number
    if(named)
        list(APPEND claims "its EXIT STATUS names [${named}], which the case table does not expect")
    endif()
endif()

# A translation is written in its language: not the English page's summary nor its prose, and
# with letters beyond ASCII.
if(ENGLISH)
    file(READ "${ENGLISH}" english)
    foreach(text IN ITEMS source english)
        string(REGEX MATCH "\n[.]SH [^\n]+\n[^\n]+ \\\\- ([^\n]+)\n" summary "${${text}}")
        set(${text}_summary "${CMAKE_MATCH_1}")
        # Its prose: the lines that are no request, outside its examples.
        string(REGEX REPLACE "\n[.]EX\n.*\n[.]EE\n" "\n" prose "${${text}}")
        string(REGEX MATCHALL "\n[^.\n][^\n]*" ${text}_prose "${prose}")
    endforeach()
    set(same ${source_prose})
    list(FILTER same INCLUDE REGEX ".")
    set(lines_of_prose ${same})
    foreach(line IN LISTS english_prose)
        list(REMOVE_ITEM lines_of_prose "${line}")
    endforeach()
    list(LENGTH same count)
    list(LENGTH lines_of_prose translated)
    math(EXPR copied "${count} - ${translated}")
    # A formula or a command may read the same in both.
    if(source_summary STREQUAL english_summary OR copied GREATER translated
       OR NOT source MATCHES "[áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ]")
        list(APPEND claims "it is not a translation of ${ENGLISH}: ${copied} of its ${count} "
             "lines of prose are the English page's, its summary is [${source_summary}]")
    endif()
endif()

if(PROGRAMS)
    string(REGEX MATCHALL "\n[.]BR [^ \n]+ [(]1[)]" listed "${source}")
    list(TRANSFORM listed REPLACE "^\n[.]BR ([^ ]+) .*$" "\\1")
    if(NOT listed STREQUAL PROGRAMS)
        list(APPEND claims "it lists the programs [${listed}], not [${PROGRAMS}]")
    endif()
endif()

if(claims)
    list(JOIN claims "\n  " claims)
    message(FATAL_ERROR "${PAGE} claims what is not so:\n  ${claims}")
endif()
if(NOT PROGRAM_NAME)
    return()
endif()

# The report is plain ASCII, and so is this rendering of it: a - stays a hyphen-minus.
execute_process(COMMAND ${GROFF} -k -man -Tascii -P-cbou INPUT_FILE "${PAGE}" OUTPUT_VARIABLE page
                ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)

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
file(READ "${CMAKE_CURRENT_LIST_DIR}/expected/${PROGRAM_NAME}" report)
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
    message(
        FATAL_ERROR
            "${PAGE} shows the report of ${PROGRAM_NAME} ${shown} times whole, and a piece "
            "of it in a line that is not the report:\n  ${strays}\nThe report:\n${report}\n\n"
            "The page:\n${page}")
endif()

# Every command that the page shows, run as it shows it, prints what the page shows after it,
# up to the next empty line.
if(BIN)
    set(command "")
    set(failed "")
    foreach(line IN LISTS lines ITEMS "")
        if(command AND (line STREQUAL "" OR line MATCHES "^[$] "))
            list(JOIN shown "\n" shown)
            foreach(spelled IN ITEMS "<semicolon>=;" "<open>=[" "<close>=]")
                string(REGEX MATCH "^([^=]+)=(.)$" spelled "${spelled}")
                string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" command "${command}")
                string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" shown "${shown}")
            endforeach()
            execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${BIN}:$ENV{PATH}" sh -c
                                    "${command}" OUTPUT_VARIABLE out RESULT_VARIABLE status)
            if(NOT status EQUAL 0 OR NOT out STREQUAL "${shown}\n")
                string(APPEND failed
                       "\n$ ${command} (status ${status}) prints:\n${out}\nnot:\n${shown}\n")
            endif()
            set(command "")
        endif()
        if(line MATCHES "^[$] (.+)$")
            set(command "${CMAKE_MATCH_1}")
            set(shown)
        elseif(command)
            list(APPEND shown "${line}")
        endif()
    endforeach()
    if(failed)
        message(FATAL_ERROR "${PAGE} shows a command that does not print what it shows:\n${failed}")
    endif()
endif()
