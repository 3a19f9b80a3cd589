# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The plain tables, cmake/machines.txt, cmake/kernels.txt and tools/packages.txt, for CMake,
# read by the names of their columns (the release tooling reads them so too, in
# tools/release/common.py):
#   reports_table(<file> <var>)
# sets <var> to the table's rows, a line each, and <var>_COLUMNS to the names of its columns,
# its header: the comment line just before its first row. Columns are separated by spaces;
# the last runs to the end of the line.
#   reports_table_row(<file> <columns> <row> <prefix>)
# sets <prefix>_<column> to each column of <row>, a row of <file> whose columns are <columns>;
# it fails where the row has too few.
#   reports_table_lookup(<file> <var> <key> <what> <prefix>)
# sets <prefix>_<column> to each column of the row of <var> (as reports_table set it, of
# <file>) whose first column is <key>; it fails where none is, naming <what>.
#   reports_table_keys(<var> <keys>)
# sets <keys> to the first column of each row of <var>, in the table's order.

function(reports_table file var)
    file(STRINGS "${file}" lines)
    set(columns)
    set(rows)
    foreach(line IN LISTS lines)
        if(line MATCHES "^#(.*)$")
            if(NOT rows)
                string(REGEX MATCHALL "[^ ]+" columns "${CMAKE_MATCH_1}")
            endif()
        elseif(line MATCHES "[^ ]")
            list(APPEND rows "${line}")
        endif()
    endforeach()
    set(${var} "${rows}" PARENT_SCOPE)
    set(${var}_COLUMNS "${columns}" PARENT_SCOPE)
    if(NOT CMAKE_SCRIPT_MODE_FILE)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    endif()
endfunction()

function(reports_table_lookup file var key what prefix)
    list(GET ${var}_COLUMNS 0 first)
    foreach(line IN LISTS ${var})
        reports_table_row(${file} "${${var}_COLUMNS}" "${line}" row)
        if(row_${first} STREQUAL key)
            foreach(column IN LISTS ${var}_COLUMNS)
                set(${prefix}_${column} "${row_${column}}" PARENT_SCOPE)
            endforeach()
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "no ${what} '${key}' in ${file}")
endfunction()

function(reports_table_keys var keys)
    set(names)
    foreach(line IN LISTS ${var})
        string(REGEX MATCH "^[^ ]+" name "${line}")
        list(APPEND names ${name})
    endforeach()
    set(${keys} ${names} PARENT_SCOPE)
endfunction()

function(reports_table_row file columns row prefix)
    set(rest "${row}")
    list(LENGTH columns count)
    set(index 0)
    foreach(column IN LISTS columns)
        math(EXPR index "${index} + 1")
        if(index EQUAL count AND rest MATCHES "^([^ ].*)$")
            set(${prefix}_${column} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        elseif(rest MATCHES "^([^ ]+) *(.*)$" AND NOT index EQUAL count)
            set(${prefix}_${column} "${CMAKE_MATCH_1}" PARENT_SCOPE)
            set(rest "${CMAKE_MATCH_2}")
        else()
            message(FATAL_ERROR "${file}: the line [${row}] has no column ${column}")
        endif()
    endforeach()
endfunction()
