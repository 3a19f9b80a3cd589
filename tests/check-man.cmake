# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless the man page PAGE renders without a single warning and shows the report of
# program NAME exactly as expected/<NAME> holds it, wherever it shows it: each line that starts
# as the report does must begin the whole report, line for line and in order.
#   cmake -D GROFF=<groff> -D NAME=<program> -D PAGE=<file> -P check-man.cmake

cmake_minimum_required(VERSION 3.25)

# -k reads the page's coding line (a translation is UTF-8); -Tutf8 has a glyph for each letter.
execute_process(COMMAND ${GROFF} -k -man -ww -z -Tutf8 "${PAGE}"
    RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${PAGE} does not render cleanly (status ${status}):\n${warnings}")
endif()

# The report is plain ASCII, and so is this rendering of it: a - stays a hyphen-minus.
execute_process(COMMAND ${GROFF} -k -man -Tascii -P-cbou "${PAGE}"
    OUTPUT_VARIABLE page ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
# Lines as they stand, without the indentation of the page.
string(REGEX REPLACE "\n[ ]+" "\n" lines "\n${page}")

file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/expected/${NAME}" report)
list(JOIN report "\n" report)
set(block "\n${report}\n")

# How often text occurs in lines.
function(count text var)
    set(n 0)
    set(rest "${lines}")
    string(LENGTH "${text}" length)
    while(TRUE)
        string(FIND "${rest}" "${text}" at)
        if(at EQUAL -1)
            break()
        endif()
        math(EXPR n "${n} + 1")
        math(EXPR at "${at} + ${length} - 1") # the line break that ends it starts the next
        string(SUBSTRING "${rest}" ${at} -1 rest)
    endwhile()
    set(${var} ${n} PARENT_SCOPE)
endfunction()

string(REGEX MATCH "^[^ ]+ " first_word "${report}")
count("\n${first_word}" places)
count("${block}" shown)
if(places EQUAL 0 OR NOT shown EQUAL places)
    message(FATAL_ERROR "${PAGE} shows the report of ${NAME} in ${places} places, "
        "as it is in ${shown}:\n${report}\n\nThe page:\n${page}")
endif()
