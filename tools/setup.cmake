# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The README's set-up lines, made from tools/setup.txt, the table of packages tools/packages.txt,
# the machine table and the kernel table:
#   reports_setup(<prefix>)  sets <prefix>_run and <prefix>_test, the lines of tools/setup.txt,
#                            and:
#     <prefix>_packages_<for>   the Debian packages of needed, optional, release, check and ci
#                               (tools/packages.txt), and of all of them; release with each
#                               kernel's qemu-system and each machine's cross compiler and musl
#     <prefix>_architectures    the Debian architectures whose musl-dev the release installs
#     <prefix>_lines            the README's lines, as it must show them: run, test, the
#                               install lines of needed and optional, the architectures' line
#                               and the release's install line
#   cmake -D LINE=<name> -P tools/setup.cmake
# prints <prefix>_<name>, the packages of needed, optional, release, check, ci or all, or the
# architectures, for the shell.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/machines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/kernels.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/windows.cmake)

function(reports_setup prefix)
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/setup.txt" lines REGEX "^[^#]")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^([^ ]+) +(.+)$" line "${line}")
        set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endforeach()
    foreach(name IN ITEMS run test)
        if(NOT DEFINED ${name})
            message(FATAL_ERROR "tools/setup.txt has no line '${name}'")
        endif()
        set(${prefix}_${name} "${${name}}" PARENT_SCOPE)
    endforeach()

    # The packages of each purpose, in the table's order.
    set(purposes needed optional release check ci)
    reports_table("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/packages.txt" packages)
    foreach(row IN LISTS packages)
        reports_table_row(tools/packages.txt "${packages_COLUMNS}" "${row}" p)
        string(REPLACE " " ";" uses "${p_for}")
        foreach(use IN LISTS uses)
            if(NOT use IN_LIST purposes)
                message(FATAL_ERROR "tools/packages.txt: ${p_package} is for [${use}], not one "
                                    "of ${purposes}")
            endif()
            list(APPEND ${use} ${p_package})
        endforeach()
    endforeach()

    # Each kernel's qemu-system.
    reports_kernels(kernels)
    foreach(line IN LISTS kernels)
        reports_kernel("${line}" k)
        list(APPEND release ${k_system})
    endforeach()
    list(REMOVE_DUPLICATES release)

    # Each machine's cross compiler and musl-dev, where this machine's Debian has it; this
    # machine's own are g++, already needed, and musl-dev.
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE host
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(host STREQUAL "")
        set(host amd64)
    endif()
    reports_linux_machine_names(machines)
    set(compilers)
    set(musl)
    set(architectures)
    foreach(machine IN LISTS machines)
        reports_linux_machine(${machine} m)
        if(m_arch STREQUAL host)
            list(APPEND musl musl-dev)
            continue()
        endif()
        string(REPLACE "_" "-" compiler "g++-${m_triple}")
        list(APPEND compilers ${compiler})
        if(m_suite STREQUAL "installed")
            list(APPEND musl musl-dev:${m_arch})
            list(APPEND architectures ${m_arch})
        endif()
    endforeach()
    # Each Windows machine's MinGW-w64 compiler and Wine's loader for it.
    reports_windows_machine_names(windows)
    foreach(machine IN LISTS windows)
        reports_windows_machine(${machine} w)
        list(APPEND compilers ${w_compiler})
        list(APPEND release ${w_wine})
    endforeach()
    list(APPEND release ${compilers} ${musl})
    set(all ${needed} ${optional} ${release} ${check} ${ci})
    list(REMOVE_DUPLICATES all)
    foreach(use IN LISTS purposes ITEMS all)
        list(JOIN ${use} " " ${use})
        set(${prefix}_packages_${use} "${${use}}" PARENT_SCOPE)
    endforeach()
    set(add "")
    foreach(architecture IN LISTS architectures)
        string(APPEND add "sudo dpkg --add-architecture ${architecture} && ")
    endforeach()

    set(${prefix}_architectures ${architectures} PARENT_SCOPE)
    set(${prefix}_lines
        "${run}" "${test}" "sudo apt install ${needed}  # needed"
        "sudo apt install ${optional}  # optional" "${add}sudo apt update"
        "sudo apt install ${release}  # release" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    reports_setup(setup)
    if(LINE MATCHES "^(needed|optional|release|check|ci|all)$")
        set(LINE packages_${LINE})
    endif()
    if(NOT DEFINED setup_${LINE})
        message(FATAL_ERROR "usage: cmake -D LINE=run|test|needed|optional|release|check|ci|all|"
                            "architectures -P tools/setup.cmake")
    endif()
    list(JOIN setup_${LINE} " " words)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${words}")
endif()
