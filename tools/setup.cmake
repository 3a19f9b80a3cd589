# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The README's set-up lines, made from tools/setup.txt and the machine table:
#   reports_setup(<prefix>)  sets <prefix>_<name> for each line of tools/setup.txt, and:
#     <prefix>_packages_<name>  the Debian packages of needed, optional and release, the last
#                               with each machine's cross compiler and musl-dev
#     <prefix>_architectures    the Debian architectures whose musl-dev the release installs
#     <prefix>_lines            the README's lines, as it must show them: run, test, the
#                               install lines of needed and optional, the architectures' line
#                               and the release's install line
#   cmake -D LINE=<name> -P tools/setup.cmake
# prints <prefix>_<name>, or the packages of needed, optional or release, for the shell.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/machines.cmake)

function(reports_setup prefix)
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/setup.txt" lines REGEX "^[^#]")
    set(names)
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^([^ ]+) +(.+)$" line "${line}")
        set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
        list(APPEND names ${CMAKE_MATCH_1})
        set(${prefix}_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
    endforeach()
    foreach(name IN ITEMS run test needed optional release)
        if(NOT name IN_LIST names)
            message(FATAL_ERROR "tools/setup.txt has no line '${name}'")
        endif()
    endforeach()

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
    list(JOIN compilers " " compilers)
    list(JOIN musl " " musl)
    set(release "${release} ${compilers} ${musl}")
    set(add "")
    foreach(architecture IN LISTS architectures)
        string(APPEND add "sudo dpkg --add-architecture ${architecture} && ")
    endforeach()

    set(${prefix}_packages_needed "${needed}" PARENT_SCOPE)
    set(${prefix}_packages_optional "${optional}" PARENT_SCOPE)
    set(${prefix}_packages_release "${release}" PARENT_SCOPE)
    set(${prefix}_architectures ${architectures} PARENT_SCOPE)
    set(${prefix}_lines
        "${run}" "${test}" "sudo apt install ${needed}  # needed"
        "sudo apt install ${optional}  # optional" "${add}sudo apt update"
        "sudo apt install ${release}  # release" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    reports_setup(setup)
    if(LINE MATCHES "^(needed|optional|release)$")
        set(LINE packages_${LINE})
    endif()
    if(NOT DEFINED setup_${LINE})
        message(
            FATAL_ERROR "usage: cmake -D LINE=run|test|needed|optional|release -P tools/setup.cmake"
        )
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${setup_${LINE}}")
endif()
