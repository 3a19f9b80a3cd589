# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The kernel table, cmake/kernels.txt, for CMake: the test of the kernel table of docs/platforms.md
# (tests/check-documents.cmake) reads it through this, and the boots in Python through their
# own reader (tools/release/common.py).
#   reports_kernels(<var>)                  sets <var> to the table's lines, each a kernel
#   reports_kernel(<line> <prefix>)         sets <prefix>_<column> to each column of the line;
#                                           it fails where the kernel's pages are larger than
#                                           its machine's page column allows
#   reports_kernel_entry(<var> <prefix>)    sets <var> to the kernel as the README's table
#                                           names it: "6.12 (trixie, arm64-16k, 16 KiB)"

include(${CMAKE_CURRENT_LIST_DIR}/machines.cmake)

reports_table("${CMAKE_CURRENT_LIST_DIR}/kernels.txt" REPORTS_KERNELS)

function(reports_kernels var)
    set(${var} "${REPORTS_KERNELS}" PARENT_SCOPE)
endfunction()

function(reports_kernel line prefix)
    reports_table_row(cmake/kernels.txt "${REPORTS_KERNELS_COLUMNS}" "${line}" row)
    foreach(column IN LISTS REPORTS_KERNELS_COLUMNS)
        set(${prefix}_${column} "${row_${column}}" PARENT_SCOPE)
        set(${column} "${row_${column}}")
    endforeach()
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
