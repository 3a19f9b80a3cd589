# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The verification's part on the programs as they run (tools/verify.cmake): every shipped
# program in every case of the case table, in parallel, and, on Linux, with RELRO in effect,
# through tests/shipped/, which registers them as the build's tests do: each Linux archive's
# programs under qemu-user for its machine, the zip's under Wine, the .deb's natively.

set(platforms)
set(arguments)
foreach(machine IN LISTS machines)
    reports_linux_machine(${machine} m)
    set(bin "${scratch}/${machine}/reports-${version}-linux-${machine}/bin")
    if(IS_DIRECTORY "${bin}")
        list(APPEND platforms ${machine})
        reports_linux_emulator(emulator m)
        string(REPLACE ";" "\\;" emulator "${emulator}") # one argument, a list
        list(APPEND arguments "-D${machine}_DIR=${bin}" "-D${machine}_EMULATOR=${emulator}")
    endif()
endforeach()
set(windows "${scratch}/windows/reports-${version}-windows-x86_64")
if(IS_DIRECTORY "${windows}")
    list(APPEND platforms windows)
    list(APPEND arguments "-Dwindows_DIR=${windows}" -Dwindows_WINDOWS=ON)
endif()
if(IS_DIRECTORY "${scratch}/deb/usr/bin")
    list(APPEND platforms deb)
    list(APPEND arguments "-Ddeb_DIR=${scratch}/deb/usr/bin")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S "${root}/tests/shipped" -B "${scratch}/shipped"
                        "-DPLATFORMS=${platforms}" ${arguments} OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    fail("the shipped programs' tests cannot be set up (tests/shipped)")
else()
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    execute_process(COMMAND ctest --test-dir "${scratch}/shipped" --parallel ${cores}
                            --output-on-failure --no-tests=error RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        fail("a shipped program fails a case (above)")
    endif()
endif()
