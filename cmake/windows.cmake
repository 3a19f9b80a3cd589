# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The Windows table, cmake/windows.txt, for CMake: a Windows machine is a line there.
#   reports_windows_machine(<machine> <prefix>)  sets <prefix>_<column> to each column of the
#                                                machine's line, and <prefix>_compiler to the
#                                                Debian package of its compiler
#   reports_windows_machine_names(<var>)         sets <var> to the machines, in the table's order

include(${CMAKE_CURRENT_LIST_DIR}/tables.cmake)
reports_table("${CMAKE_CURRENT_LIST_DIR}/windows.txt" REPORTS_WINDOWS_MACHINES)

macro(reports_windows_machine machine prefix)
    reports_table_lookup(cmake/windows.txt REPORTS_WINDOWS_MACHINES "${machine}" "Windows machine"
                         ${prefix})
    string(REPLACE "_" "-" ${prefix}_compiler "g++-mingw-w64-${machine}-posix")
endmacro()

macro(reports_windows_machine_names var)
    reports_table_keys(REPORTS_WINDOWS_MACHINES ${var})
endmacro()
