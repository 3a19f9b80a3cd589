# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The kernel table, cmake/kernels.txt, for CMake: the test of the README's kernel table
# (tests/check-documents.cmake) reads it through this, and the boots in Python through their
# own reader (tools/release/common.py).
#   reports_kernels(<var>)                  sets <var> to the table's lines, each a kernel
#   reports_kernel(<line> <prefix>)         sets <prefix>_<column> to each column of the line;
#                                           it fails where the kernel's pages are larger than
#                                           its machine's page column allows
#   reports_kernel_entry(<var> <prefix>)    sets <var> to the kernel as the README's table
#                                           names it: "6.12 (trixie, arm64-16k, 16 KiB)"

include(${CMAKE_CURRENT_LIST_DIR}/machines.cmake)

set(REPORTS_KERNEL_TABLE "${CMAKE_CURRENT_LIST_DIR}/kernels.txt")
set(REPORTS_KERNEL_COLUMNS machine arch suite package linux page need qemu console)

function(reports_kernels var)
    file(STRINGS "${REPORTS_KERNEL_TABLE}" lines REGEX "^[^#]")
    set(${var} "${lines}" PARENT_SCOPE)
endfunction()

function(reports_kernel line prefix)
    set(rest "${line}")
    foreach(column IN LISTS REPORTS_KERNEL_COLUMNS)
        if(NOT rest MATCHES "^([^ ]+) +(.*)$")
            message(FATAL_ERROR "cmake/kernels.txt: the line [${line}] has no column ${column}")
        endif()
        set(${prefix}_${column} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        set(${column} "${CMAKE_MATCH_1}")
        set(rest "${CMAKE_MATCH_2}")
    endforeach()
    set(${prefix}_options "${rest}" PARENT_SCOPE)
    if(NOT need MATCHES "^(required|optional)$")
        message(FATAL_ERROR "cmake/kernels.txt: the line [${line}] is neither required nor "
                            "optional: [${need}]")
    endif()
    reports_linux_machine(${machine} m)
    if(page GREATER m_page)
        message(
            FATAL_ERROR
                "cmake/kernels.txt: ${suite}'s ${package}:${arch} has ${page} KiB "
                "pages, more than the ${m_page} KiB that the page column of "
                "${machine} in cmake/machines.txt aligns its programs to")
    endif()
endfunction()

function(reports_kernel_entry var prefix)
    string(REGEX REPLACE "^linux-image-" "" flavour "${${prefix}_package}")
    set(${var} "${${prefix}_linux} (${${prefix}_suite}, ${flavour}, ${${prefix}_page} KiB)"
        PARENT_SCOPE)
endfunction()
