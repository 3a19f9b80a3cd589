# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless PROGRAM needs no C++ library: none among the shared libraries it loads (which
# READELF, where given, tells), and no part of one linked into it, as its link map MAP lists
# what the linker took. With LINKAGE static-pie (a portable program, linked against musl),
# fails too unless it needs nothing from the machine it runs on, no loader and no shared
# library, and holds nothing of glibc, whose every program carries the name of its tunables
# or of its symbol versions.
#   cmake [-D READELF=<readelf>] -D LINKAGE=dynamic|static-pie -D PROGRAM=<file> -D MAP=<file>
#         -P check-linked.cmake

cmake_minimum_required(VERSION 3.25)

set(cxx_library "lib(stdc\\+\\+|c\\+\\+|c\\+\\+abi|supc\\+\\+)")
set(failures)

set(elf "")
if(READELF)
    execute_process(COMMAND ${READELF} --wide --program-headers --dynamic ${PROGRAM}
        OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[${cxx_library}[.][^\n]*" loaded "${elf}")
list(APPEND failures ${loaded})

file(READ "${MAP}" map)
# "Archive member included ..." names each member that the link took from an archive.
string(REGEX MATCHALL "\n[^\n (]*/${cxx_library}[.]a\\([^)]+\\)" members "${map}")
list(APPEND failures ${members})

if(LINKAGE STREQUAL "static-pie")
    string(REGEX MATCHALL "Requesting program interpreter: [^]]+|\\(NEEDED\\)[^\n]+" needs "${elf}")
    list(APPEND failures ${needs})
    file(STRINGS "${PROGRAM}" glibc REGEX "GLIBC_" LIMIT_COUNT 3)
    list(TRANSFORM glibc PREPEND "glibc's string: ")
    list(APPEND failures ${glibc})
endif()

if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "${PROGRAM} is not linked as a ${LINKAGE} program without a C++ "
        "library:\n  ${failures}")
endif()
