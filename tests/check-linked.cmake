# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless PROGRAM_FILE needs no C++ library, and holds what its platform's loader and C
# library make of a program, as its link map MAP, which lists what the linker took, and the
# loader's own view of the file tell:
#   - no part of a C++ library linked into it;
#   - on ELF (READELF given): none among the shared libraries it loads, and every start file
#     of the C library (crt1.o in its forms, crti.o, crtn.o) taken from START_FILES, the
#     folder of the C library that the platform ships, but for crti.o and crtn.o, which the
#     compiler may bring itself, from COMPILER_FILES (GCC does on riscv64, beside glibc's
#     crt1.o); with LINKAGE static-pie (a portable
#     program, linked against musl), no loader, no shared library, and nothing of glibc, whose
#     every program carries the name of its tunables or of its symbol versions;
#   - on Windows (OBJDUMP given): every DLL that its import table names one of Windows' own.
#   cmake [-D READELF=<readelf> -D START_FILES=<dir> [-D COMPILER_FILES=<dir>]
#          | -D OBJDUMP=<objdump>]
#         -D LINKAGE=dynamic|static-pie -D PROGRAM_FILE=<file> -D MAP=<file> -P check-linked.cmake

cmake_minimum_required(VERSION 3.25)

set(cxx_library "lib(stdc\\+\\+|c\\+\\+|c\\+\\+abi|supc\\+\\+)")
set(failures)

file(READ "${MAP}" map)
# "Archive member included ..." names each member that the link took from an archive.
string(REGEX MATCHALL "\n[^\n (]*/${cxx_library}[.]a\\([^)]+\\)" members "${map}")
list(APPEND failures ${members})

if(READELF)
    execute_process(COMMAND ${READELF} --wide --program-headers --dynamic ${PROGRAM_FILE}
                    OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[${cxx_library}[.][^\n]*" loaded "${elf}")
    list(APPEND failures ${loaded})

    # "LOAD <file>" names each file that the link read.
    file(REAL_PATH "${START_FILES}" start_files)
    set(compiler_files "${start_files}")
    if(COMPILER_FILES)
        file(REAL_PATH "${COMPILER_FILES}" compiler_files)
    endif()
    string(REGEX MATCHALL "\nLOAD [^\n]+" loads "${map}")
    set(found)
    foreach(load IN LISTS loads)
        string(REGEX REPLACE "^\nLOAD " "" file "${load}")
        get_filename_component(name "${file}" NAME)
        if(name MATCHES "^([gMrS]?crt1|crti|crtn)[.]o$")
            list(APPEND found ${name})
            file(REAL_PATH "${file}" real)
            get_filename_component(dir "${real}" DIRECTORY)
            if(NOT dir STREQUAL start_files AND NOT (name MATCHES "^crt[in]" AND dir STREQUAL
                                                                                 compiler_files))
                list(APPEND failures "the start file ${file}, not the C library's of "
                     "${start_files}")
            endif()
        endif()
    endforeach()
    if(NOT found)
        list(APPEND failures "no start file of the C library in its link map")
    endif()

    if(LINKAGE STREQUAL "static-pie")
        string(REGEX MATCHALL "Requesting program interpreter: [^]]+|\\(NEEDED\\)[^\n]+" needs
                     "${elf}")
        list(APPEND failures ${needs})
        file(STRINGS "${PROGRAM_FILE}" glibc REGEX "GLIBC_" LIMIT_COUNT 3)
        list(TRANSFORM glibc PREPEND "glibc's string: ")
        list(APPEND failures ${glibc})
    endif()
elseif(OBJDUMP)
    execute_process(COMMAND ${OBJDUMP} --private-headers ${PROGRAM_FILE}
                    OUTPUT_VARIABLE pe COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${pe}")
    if(NOT dlls)
        list(APPEND failures "no import table: not a program that Windows' loader runs")
    endif()
    foreach(dll IN LISTS dlls)
        string(REGEX REPLACE "^DLL Name: " "" dll "${dll}")
        string(TOLOWER "${dll}" lower)
        if(NOT lower MATCHES
           "^(kernel32|msvcrt|ntdll|user32|advapi32|ws2_32|api-ms-win-[a-z0-9-]+)[.]dll$")
            list(APPEND failures "the DLL ${dll}, which is not one of Windows' own")
        endif()
    endforeach()
endif()

if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "${PROGRAM_FILE} is not linked as a ${LINKAGE} program of its platform "
                        "without a C++ library:\n  ${failures}")
endif()
