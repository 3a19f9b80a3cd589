# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The portable Linux programs: static position-independent executables linked against musl,
# for the machine REPORTS_MACHINE of cmake/machines.cmake, built with Debian's cross compiler
# for it and tested under qemu-user:
#   REPORTS_MACHINE=aarch64 cmake --workflow --preset linux
#
# Debian builds no C++ library for musl, and the programs need none: the sources include only
# the C library's headers, and the C driver links them, so that any use of a C++ library fails
# the link. Debian's musl-gcc specs would make -static-pie a dynamic program again (and GCC 12
# knows no -static-pie for riscv64), so the link says what -static-pie means, -static -pie
# --no-dynamic-linker -z text, and names its start files and libraries itself: rcrt1.o, the C
# library, and libgcc, whose unwinder (which ARM's C++ objects name) needs the C library.

include(${CMAKE_CURRENT_LIST_DIR}/../machines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../debian.cmake)
reports_linux_machine("${REPORTS_MACHINE}" machine)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES REPORTS_MACHINE REPORTS_MUSL_ROOT)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${REPORTS_MACHINE})
set(CMAKE_CXX_COMPILER ${machine_triple}-g++)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Where musl-dev is: installed on this machine, or fetched once per build tree from the suite
# of the table, with mmdebstrap (which finds the machine's Debian mirror) and without root.
if(machine_suite STREQUAL "installed")
    set(REPORTS_MUSL_ROOT "")
elseif(NOT DEFINED REPORTS_MUSL_ROOT)
    set(REPORTS_MUSL_ROOT "${CMAKE_BINARY_DIR}/musl-${machine_suite}")
    if(NOT EXISTS "${REPORTS_MUSL_ROOT}/usr/lib/${machine_musl}/libc.a")
        message(STATUS "Fetching musl-dev:${machine_arch} from Debian ${machine_suite}")
        set(debs "${REPORTS_MUSL_ROOT}/debs")
        file(REMOVE_RECURSE "${REPORTS_MUSL_ROOT}")
        reports_debian_fetch("${debs}" ${machine_suite} ${machine_arch} musl-dev)
        file(GLOB packages "${debs}/*.deb")
        foreach(package IN LISTS packages)
            execute_process(COMMAND dpkg-deb --extract "${package}" "${REPORTS_MUSL_ROOT}"
                                    COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
        # The suite's objects carry debug information in a form that this machine's linker
        # cannot read (it crashes); the programs need none of it.
        file(GLOB objects "${REPORTS_MUSL_ROOT}/usr/lib/${machine_musl}/*.[ao]")
        foreach(object IN LISTS objects)
            execute_process(COMMAND ${machine_triple}-objcopy --strip-debug "${object}"
                                    COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
endif()
set(musl_include "${REPORTS_MUSL_ROOT}/usr/include/${machine_musl}")
set(musl_lib "${REPORTS_MUSL_ROOT}/usr/lib/${machine_musl}")
if(NOT EXISTS "${musl_lib}/rcrt1.o")
    message(FATAL_ERROR "no musl for ${REPORTS_MACHINE}: install musl-dev:${machine_arch}")
endif()

# The compiler's own files: its headers (stddef.h, stdarg.h) and libgcc.
foreach(file IN ITEMS include crtbeginS.o crtendS.o libgcc.a libgcc_eh.a)
    execute_process(
        COMMAND ${machine_triple}-gcc -print-file-name=${file} OUTPUT_VARIABLE gcc_${file}
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The paths are quoted: a build tree's path may hold a space.
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc -nostdinc++ -isystem \"${musl_include}\" -isystem \"${gcc_include}\"")
set(CMAKE_CXX_LINK_EXECUTABLE
    "${machine_triple}-gcc <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> -static -nostdlib \
-Wl,-pie,--no-dynamic-linker,-z,text \"${musl_lib}/rcrt1.o\" \"${musl_lib}/crti.o\" \
\"${gcc_crtbeginS.o}\" <OBJECTS> -o <TARGET> <LINK_LIBRARIES> -Wl,--start-group \
\"${musl_lib}/libc.a\" \"${gcc_libgcc.a}\" \"${gcc_libgcc_eh.a}\" -Wl,--end-group \
\"${gcc_crtendS.o}\" \"${musl_lib}/crtn.o\"")
# For reports_harden() and the tests: how the programs are linked, and where the C library's
# start files are.
set(REPORTS_LINKAGE static-pie)
set(REPORTS_C_LIBRARY_DIR "${musl_lib}")
# What each program is built with beside its main.cpp: the start-up that applies RELRO, which
# musl's static-pie start files leave undone.
set(REPORTS_STARTUP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/linux-musl-relro.cpp)

reports_linux_emulator(CMAKE_CROSSCOMPILING_EMULATOR machine)
