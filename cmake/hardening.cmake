# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Compiler and linker hardening for the programs on Linux, as the OpenSSF "Compiler Options
# Hardening Guide for C and C++" recommends for a program like these: each option only where
# the toolchain accepts it, so that other toolchains and the sanitizer build keep working.
#   reports_harden(<interface-target> dynamic|static-pie)
# sets REPORTS_HARDENING, in the caller's scope, to the options it applied; the hardening test
# (tests/check-hardening.cmake) holds the options that each build must have, and proves them.
# musl has no fortified functions, so a static-pie program (linked against musl) is not
# fortified; it has no shared libraries for --as-needed to drop.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

function(reports_harden target linkage)
    set(REPORTS_HARDENING "" PARENT_SCOPE)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        return()
    endif()

    set(applied)
    if(linkage STREQUAL "dynamic")
        # Fortified calls need the optimiser; a toolchain that predefines a level is overridden.
        target_compile_options(
            ${target}
            INTERFACE
                "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>"
        )
        list(APPEND applied -D_FORTIFY_SOURCE=3)
        # A build whose own flags optimise but set no level (CXXFLAGS=-O2 with no build type)
        # gets the project's level too; one whose flags set a level, as a distribution's do
        # (dpkg-buildflags, rpm's optflags), keeps it: the project's options go beside them.
        if(CMAKE_CXX_FLAGS MATCHES "(^| )-O([1-3sz]|g|fast)?( |$)" AND NOT CMAKE_CXX_FLAGS MATCHES
                                                                       "_FORTIFY_SOURCE")
            target_compile_options(
                ${target}
                INTERFACE
                    "$<$<NOT:$<CONFIG:Release,RelWithDebInfo,MinSizeRel,Debug>>:-D_FORTIFY_SOURCE=3>"
            )
        endif()
    endif()

    set(flags -fstack-protector-strong -fstack-clash-protection)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
        list(APPEND flags -fcf-protection)
    endif()
    foreach(flag IN LISTS flags)
        string(MAKE_C_IDENTIFIER "cxx${flag}" supported)
        check_cxx_compiler_flag(${flag} ${supported})
        if(${supported})
            target_compile_options(${target} INTERFACE ${flag})
            list(APPEND applied ${flag})
        endif()
    endforeach()

    set(flags -z,relro -z,now -z,noexecstack)
    if(linkage STREQUAL "dynamic")
        list(APPEND flags --as-needed)
    endif()
    foreach(flag IN LISTS flags)
        string(MAKE_C_IDENTIFIER "ld${flag}" supported)
        check_linker_flag(CXX "LINKER:${flag}" ${supported})
        if(${supported})
            target_link_options(${target} INTERFACE "LINKER:${flag}")
            list(APPEND applied -Wl,${flag})
        endif()
    endforeach()

    if(linkage STREQUAL "static-pie")
        # Position-independent code; the toolchain file links it as a static-pie program.
        target_compile_options(${target} INTERFACE -fPIE)
        list(APPEND applied -pie)
    else()
        check_pie_supported(LANGUAGES CXX)
        set_target_properties(${target} PROPERTIES INTERFACE_POSITION_INDEPENDENT_CODE ON)
        if(CMAKE_CXX_LINK_PIE_SUPPORTED)
            list(APPEND applied -pie)
        endif()
    endif()
    set(REPORTS_HARDENING ${applied} PARENT_SCOPE)
endfunction()
