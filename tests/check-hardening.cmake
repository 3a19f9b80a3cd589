# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless PROGRAM shows, in its own bytes, each option of harden() (cmake/hardening.cmake)
# that leaves a mark there. APPLIED lists the options harden() applied; TWIN is the same kind of
# program built by the same toolchain without them, which tells apart what harden() adds from
# what the toolchain does by default (the report says which is which).
#   cmake -D READELF=<readelf> -D OBJDUMP=<objdump> -D "APPLIED=<options>" -D FORTIFY=ON|OFF
#         -D PROGRAM=<file> -D TWIN=<file> -P check-hardening.cmake
#
# Proven, where applied:
#   -pie                 a position-independent executable: flag PIE, which a library lacks
#   -Wl,-z,relro         a GNU_RELRO segment
#   -Wl,-z,now           the BIND_NOW flag: every symbol bound at start-up, so RELRO is full
#   -Wl,-z,noexecstack   a GNU_STACK segment without the execute bit
#   -Wl,--as-needed      no C++ runtime library among the NEEDED ones
#   -fcf-protection      main starts with endbr64, the landing pad of indirect branch tracking
#   -D_FORTIFY_SOURCE=3  with FORTIFY (an optimised build whose toolchain makes a fortified
#                        printf of a printf): __printf_chk (or, from Clang with glibc 2.40
#                        and later, __vprintf_chk) is called and printf is not
# Applied only, as nothing of them shows in these programs: -fstack-protector-strong and
# -fstack-clash-protection guard arrays and large frames, which the programs do not have.

cmake_minimum_required(VERSION 3.25)

function(describe file var)
    execute_process(
        COMMAND ${READELF} --wide --file-header --program-headers --dynamic --dyn-syms --syms ${file}
        OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${OBJDUMP} --disassemble ${file}
        OUTPUT_VARIABLE code COMMAND_ERROR_IS_FATAL ANY)
    set(${var} "${elf}${code}" PARENT_SCOPE)
endfunction()
describe("${PROGRAM}" program)
describe("${TWIN}" twin)

set(failures)
# shows(<option> <regex> <what>): where <option> was applied, PROGRAM must match <regex>, or
# must not where <what> says "no ...".
function(shows option regex what)
    if(NOT option IN_LIST APPLIED)
        message(STATUS "not applied to this build: ${option}")
        return()
    endif()
    set(mark present)
    if(what MATCHES "^no ")
        set(mark absent)
    endif()
    foreach(file IN ITEMS program twin)
        string(REGEX MATCH "${regex}" found "${${file}}")
        if(found STREQUAL "")
            set(${file} absent)
        else()
            set(${file} present)
        endif()
    endforeach()
    if(NOT program STREQUAL mark)
        set(failures ${failures} "${option}: expected ${what}" PARENT_SCOPE)
    elseif(twin STREQUAL mark)
        message(STATUS "proven: ${option}, ${what} (as by this toolchain's default)")
    else()
        message(STATUS "proven: ${option}, ${what}")
    endif()
endfunction()

shows(-pie "Type: +DYN .*\\(FLAGS_1\\)[^\n]* PIE" "a position-independent executable")
shows(-Wl,-z,relro "\n +GNU_RELRO " "a RELRO segment")
shows(-Wl,-z,now "\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]* NOW" "symbols bound at start-up")
shows(-Wl,-z,noexecstack "\n +GNU_STACK [^\n]* RW +0x" "a stack without the execute bit")
shows(-Wl,--as-needed "\\(NEEDED\\)[^\n]*\\[lib(stdc\\+\\+|c\\+\\+|c\\+\\+abi|supc\\+\\+)\\."
    "no C++ runtime library loaded")
shows(-fcf-protection "<main>:\n[^\n]*[ \t]endbr64" "main starts at an endbr64 landing pad")
if(FORTIFY)
    shows(-D_FORTIFY_SOURCE=3 " __v?printf_chk(@|\n)" "a fortified printf (__printf_chk or __vprintf_chk) called")
    shows(-D_FORTIFY_SOURCE=3 " printf(@|\n)" "no unfortified printf called")
else()
    message(STATUS "not checked: -D_FORTIFY_SOURCE=3, as this build makes no fortified printf")
endif()

if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "${PROGRAM} does not show what harden() applied:\n  ${failures}")
endif()
