# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The machine table, cmake/machines.txt, for CMake: a machine is a line there, and nothing
# else names the machines but what is made from it and the README, which the
# documents.current test checks against it.
#   reports_linux_machine(<machine> <prefix>)  sets <prefix>_<column> to each column of the
#                                              machine's line: <prefix>_triple and so on
#   reports_linux_machine_names(<var>)         sets <var> to the machines, in the table's order
#   reports_linux_emulator(<var> <prefix>)     the command that runs the machine's programs

# What an archive holds beside its programs, its pages, LICENSE, the README and the notices,
# may weigh this much, in KiB, compressed.
set(REPORTS_ARCHIVE_KIB 32)

include(${CMAKE_CURRENT_LIST_DIR}/tables.cmake)
set(REPORTS_MACHINE_TABLE "${CMAKE_CURRENT_LIST_DIR}/machines.txt")
reports_table("${REPORTS_MACHINE_TABLE}" REPORTS_LINUX_MACHINES)

macro(reports_linux_machine machine prefix)
    reports_table_lookup(cmake/machines.txt REPORTS_LINUX_MACHINES "${machine}" "Linux machine"
                         ${prefix})
endmacro()

# reports_linux_emulator(<var> <prefix>) sets <var> to the command that runs a program of the
# machine whose columns reports_linux_machine() set as <prefix>_*: qemu-user, on its oldest CPU.
function(reports_linux_emulator var prefix)
    set(command qemu-${${prefix}_qemu})
    if(NOT ${prefix}_cpu STREQUAL "-")
        list(APPEND command -cpu ${${prefix}_cpu})
    endif()
    set(${var} ${command} PARENT_SCOPE)
endfunction()

macro(reports_linux_machine_names var)
    reports_table_keys(REPORTS_LINUX_MACHINES ${var})
endmacro()
