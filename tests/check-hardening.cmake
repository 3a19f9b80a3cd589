# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless reports_harden() (cmake/hardening.cmake) applied every option that this build
# must have, and unless PROGRAM_FILE shows, in its own bytes, each of them that leaves a mark
# there.
# UNHARDENED is a program built by the same toolchain without them, which tells apart what the
# options add from what the toolchain does by default (the report says which is which).
#   cmake -D READELF=<readelf> -D OBJDUMP=<objdump> -D COMPILER=GNU|Clang -D PROCESSOR=<cpu>
#         -D LINKAGE=dynamic|static-pie -D CONFIG=<config> -D TOOLCHAIN_FORTIFIES=ON|OFF
#         -D "APPLIED=<options>" -D PROGRAM_FILE=<file> -D UNHARDENED=<file>
#         -D COMMANDS=<compile_commands.json> -D SOURCE=<file> [-D PLANT_CPU=ON]
#         -P check-hardening.cmake
# The compile options that leave no mark are proven from what the compiler was given for
# SOURCE, the program's main.cpp, as COMMANDS holds it; a static-pie program's options must
# not choose a CPU (-march=, -mcpu=, -mfpu=), and a dynamic one's none but its machine's
# oldest. PLANT_CPU: the command is taken with an option of a newer CPU than that added last,
# which must fail, as the test that keeps this check failing shows.

cmake_minimum_required(VERSION 3.25)

# What each build must have, by toolchain (GCC and Clang alike), CPU and linkage:
#   every one          -fstack-protector-strong -fstack-clash-protection -pie
#                      -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack
#   x86_64             -fcf-protection
#   dynamic (glibc)    -Wl,--as-needed, and in the optimised configurations -D_FORTIFY_SOURCE=3
#   static-pie (musl)  no fortify: musl has no fortified functions
# and a dynamic build fortified at the level that its compile command gives it last (below).
set(required -fstack-protector-strong -fstack-clash-protection -pie -Wl,-z,relro -Wl,-z,now
             -Wl,-z,noexecstack)
if(PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    list(APPEND required -fcf-protection)
endif()
if(LINKAGE STREQUAL "dynamic")
    list(APPEND required -Wl,--as-needed)
    if(CONFIG MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
        list(APPEND required -D_FORTIFY_SOURCE=3)
    endif()
endif()
set(missing ${required})
list(REMOVE_ITEM missing ${APPLIED})
if(missing)
    message(FATAL_ERROR "reports_harden() did not apply, for a ${LINKAGE} ${CONFIG} build by "
                        "${COMPILER} for ${PROCESSOR}: ${missing}")
endif()

function(describe file var)
    execute_process(COMMAND ${READELF} --wide --file-header --program-headers --dynamic --dyn-syms
                            --syms ${file} OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${OBJDUMP} --disassemble ${file}
                    OUTPUT_VARIABLE code COMMAND_ERROR_IS_FATAL ANY)
    set(${var} "${elf}${code}" PARENT_SCOPE)
endfunction()
describe("${PROGRAM_FILE}" program)
describe("${UNHARDENED}" unhardened)

set(failures)
# shows(<option> <regex> <what>): where <option> is required, PROGRAM_FILE must match <regex>, or
# must not where <what> says "no ...".
function(shows option regex what)
    if(NOT option IN_LIST required)
        return()
    endif()
    set(mark present)
    if(what MATCHES "^no ")
        set(mark absent)
    endif()
    foreach(file IN ITEMS program unhardened)
        string(REGEX MATCH "${regex}" found "${${file}}")
        if(found STREQUAL "")
            set(${file} absent)
        else()
            set(${file} present)
        endif()
    endforeach()
    if(NOT program STREQUAL mark)
        set(failures ${failures} "${option}: expected ${what}" PARENT_SCOPE)
    elseif(unhardened STREQUAL mark)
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
# The landing pad only: the start files of Debian 12 (glibc's and musl's) carry no IBT or
# SHSTK property, so the linker marks no program as CET-enabled, and none is in effect.
shows(-fcf-protection "<main>:\n[^\n]*[ \t]endbr64" "main starts at an endbr64 landing pad")

# What the compiler was given for SOURCE, as compile_commands.json holds it, for what leaves no
# mark in these programs (-fstack-protector-strong and -fstack-clash-protection guard arrays
# and large frames, which they have none of), and for the rest too: of the options that set
# each, the last one given must be the required one.
if(NOT EXISTS "${COMMANDS}")
    message(FATAL_ERROR "no ${COMMANDS}: this build's compile commands, which prove the "
                        "compiler's options, are not written (CMAKE_EXPORT_COMPILE_COMMANDS)")
endif()
file(READ "${COMMANDS}" json)
string(JSON count LENGTH "${json}")
set(command "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON file GET "${json}" ${i} file)
    string(JSON entry GET "${json}" ${i} command)
    if(file STREQUAL SOURCE AND (command STREQUAL "" OR entry MATCHES "/${CONFIG}/"))
        set(command "${entry}")
    endif()
endforeach()
if(command STREQUAL "")
    message(FATAL_ERROR "${COMMANDS} has no command that compiles ${SOURCE}")
endif()
separate_arguments(options UNIX_COMMAND "${command}")

# The machine's oldest CPU, the baseline that the machine table's cpu model is as old as: the
# options that name it, as a distribution's flags may, and one of the next CPU, which
# PLANT_CPU adds (the table's baseline and newer columns, of the row whose uname PROCESSOR is).
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/machines.cmake)
reports_linux_machine_names(machines)
set(baseline)
set(newer)
foreach(machine IN LISTS machines)
    reports_linux_machine(${machine} row)
    if(row_uname STREQUAL PROCESSOR AND NOT newer)
        string(REPLACE "," ";" baseline "${row_baseline}")
        set(newer ${row_newer})
    endif()
endforeach()
if(PLANT_CPU)
    if(NOT newer)
        message(FATAL_ERROR "no option of a CPU newer than ${PROCESSOR}'s oldest is known: no "
                            "row of cmake/machines.txt has the uname ${PROCESSOR}")
    endif()
    list(APPEND options ${newer})
    string(APPEND command " ${newer}")
endif()
foreach(rule IN
        ITEMS "-fstack-protector-strong=^-f(no-)?stack-protector(-strong|-all|-explicit)?$"
              "-fstack-clash-protection=^-f(no-)?stack-clash-protection$"
              "-fcf-protection=^-f(no-)?cf-protection(=.*)?$")
    string(REGEX MATCH "^(-[^=]+)=(.+)$" rule "${rule}")
    set(option ${CMAKE_MATCH_1})
    set(setting "${CMAKE_MATCH_2}")
    if(NOT option IN_LIST required)
        continue()
    endif()
    set(given)
    foreach(argument IN LISTS options)
        if(argument MATCHES "${setting}")
            set(given ${argument})
        endif()
    endforeach()
    if(given STREQUAL option OR (option STREQUAL "-fcf-protection" AND given STREQUAL
                                                                       "-fcf-protection=full"))
        message(STATUS "proven: ${option}, the last of its kind that the compiler was given")
    else()
        list(APPEND failures "${option}: the compiler was given [${given}] last, by: ${command}")
    endif()
endforeach()

# Fortification: the level that the compiler was given last, directly or through -Wp, (0 where
# none, or -U), and whether it optimised, as fortified calls need the optimiser. A dynamic
# build's project configurations that optimise must have the project's level, 3; any other
# build that optimises, as a distribution's does (dh's None, rpmbuild's flags), whose flags
# the project keeps, at least 2, what Debian's dpkg-buildflags and Fedora's build flags give.
set(level 0)
set(optimised OFF)
foreach(argument IN LISTS options)
    set(parts "${argument}")
    if(argument MATCHES "^-Wp,(.*)$")
        string(REPLACE "," ";" parts "${CMAKE_MATCH_1}")
    endif()
    foreach(part IN LISTS parts)
        if(part MATCHES "^-D_FORTIFY_SOURCE(=([0-9]+))?$")
            set(level 1)
            if(CMAKE_MATCH_2)
                set(level ${CMAKE_MATCH_2})
            endif()
        elseif(part STREQUAL "-U_FORTIFY_SOURCE")
            set(level 0)
        elseif(part MATCHES "^-O(.*)$")
            set(optimised ON)
            if(CMAKE_MATCH_1 STREQUAL "0")
                set(optimised OFF)
            endif()
        endif()
    endforeach()
endforeach()
if(LINKAGE STREQUAL "static-pie")
    message(STATUS "not available: _FORTIFY_SOURCE, as musl has no fortified functions")
else()
    set(floor 0)
    if(CONFIG MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
        set(floor 3)
    elseif(optimised)
        set(floor 2)
    endif()
    if(level LESS floor)
        list(APPEND failures "_FORTIFY_SOURCE: level ${level} given last, where an optimised "
             "build must have at least ${floor}, by: ${command}")
    elseif(NOT optimised)
        message(STATUS "found: no fortified calls, as this build does not optimise (no -O "
                       "given), and fortified calls need the optimiser")
    else()
        message(STATUS "found: _FORTIFY_SOURCE=${level} given last, at least ${floor} as needed")
        if(level GREATER 0 AND TOOLCHAIN_FORTIFIES)
            list(APPEND required _FORTIFY_SOURCE=${level})
            shows(_FORTIFY_SOURCE=${level} " __v?printf_chk(@|\n)"
                  "a fortified printf (__printf_chk or __vprintf_chk) called")
            shows(_FORTIFY_SOURCE=${level} " printf(@|\n)" "no unfortified printf called")
        elseif(level GREATER 0)
            message(STATUS "not checked in the program: _FORTIFY_SOURCE=${level}, as this "
                           "toolchain makes no fortified printf")
        endif()
    endif()
endif()

# A portable program is built for the cross compiler's default CPU, the baseline that its
# machine table's cpu model is as old as, which the README promises: no option may choose
# another, nor name that one (a package's build may, below).
if(LINKAGE STREQUAL "static-pie")
    foreach(argument IN LISTS options)
        if(argument MATCHES "^-m(arch|cpu|fpu)=")
            list(APPEND failures "${argument}: a CPU other than the compiler's default, given by: "
                 "${command}")
        endif()
    endforeach()
endif()

# A package's program, which a distribution's build makes with its own flags, runs on its
# machine's oldest CPU too, where the release's verification runs it: its options may name that
# CPU, and no other.
if(LINKAGE STREQUAL "dynamic")
    list(JOIN baseline ", " named)
    foreach(argument IN LISTS options)
        if(argument MATCHES "^-m(arch|cpu|fpu)=" AND NOT argument IN_LIST baseline)
            string(CONCAT failure "${argument}: a CPU other than ${PROCESSOR}'s oldest, which "
                          "the packages are built for (only [${named}], the baseline of "
                          "cmake/machines.txt, name it), given by: ${command}")
            list(APPEND failures "${failure}")
        endif()
    endforeach()
endif()

if(failures)
    list(JOIN failures "\n  " failures)
    message(
        FATAL_ERROR "${PROGRAM_FILE} does not show what reports_harden() applied:\n  ${failures}")
endif()
