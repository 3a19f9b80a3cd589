# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The case table's cases as tests: what the build's tests (tests/CMakeLists.txt), the tests of
# a release's programs (tests/shipped/), run-case.cmake and the release tooling include to run
# the cases of tests/cases.cmake.

include(${CMAKE_CURRENT_LIST_DIR}/cases.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/machines.cmake) # for MACHINE, below

# What every case script may call (case-functions.sh).
file(READ ${CMAKE_CURRENT_LIST_DIR}/case-functions.sh REPORTS_CASE_FUNCTIONS)

# reports_case_script(<var> <case>) sets <var> to the case's whole script: the functions, the
# case's own lines, and the line that records its status (record_status).
function(reports_case_script var case)
    set(${var} "${REPORTS_CASE_FUNCTIONS}${REPORTS_CASE_${case}_SCRIPT}\nrecord_status $?\n"
        PARENT_SCOPE)
endfunction()

# reports_add_cases(<prefix> <program> <file> [WINDOWS] [RETRY] [SANITIZED] [FIXTURE <name>]
#                   [READELF <readelf>] [MACHINE <machine>] [EMULATOR <command>...])
# adds, for the build's tests and the verification alike, the test <prefix><program>.<case> for
# each case of the table, which runs <file> as <program>, under <command> where given. WINDOWS:
# a Windows program, run by Wine. RETRY: a start that fails silently runs again, as under Wine.
# SANITIZED: a program built with the sanitizers. A <command> is an emulator, but for RETRY's,
# which stands in for one and runs the program itself.
# Each requires the fixture <name>, where given. With READELF, <prefix><program>.relro too:
# RELRO in effect while it runs (check-relro.cmake). MACHINE: a portable program for <machine>
# of the machine table, which, where this host's uname -m is the machine's, runs natively in
# <prefix><program>.refused too: it must refuse to start where it cannot apply RELRO, saying
# why, with REPORTS_REFUSED_STATUS (check-refusal.cmake, which needs strace), by its own name
# even where it was started by another (<prefix><program>.refused-as-zzz).
# A case that its line says <file> cannot show so, or whose perl or Czech locale is lacking, is
# a test that ctest reports as skipped, saying why; every line of the table must be a test.
function(reports_add_cases prefix program file)
    cmake_parse_arguments(PARSE_ARGV 3 arg "WINDOWS;RETRY;SANITIZED" "FIXTURE;READELF;MACHINE"
                          "EMULATOR")
    # How long, in seconds, a program may take before stdin-silent finds that it waited for its
    # input: a run takes milliseconds natively, and up to a second under an emulator.
    set(wait 2)
    if(arg_EMULATOR)
        set(wait 6)
    endif()
    reports_czech_locale(locale)
    find_program(PERL perl)
    set(emulated OFF)
    if(arg_EMULATOR AND NOT arg_RETRY)
        set(emulated ON)
    endif()
    set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    foreach(case IN LISTS REPORTS_CASES)
        set(test ${prefix}${program}.${case})
        # A case is skipped here alone, where its line says that it cannot be shown so or what
        # it requires is lacking; the runner skips none, and the test of a case that is not
        # skipped fails where it says "skipped:".
        set(limit REPORTS_CASE_${case})
        set(requires "${${limit}_REQUIRES}")
        set(skip)
        set(lacking)
        if(arg_WINDOWS AND ${limit}_WINE_LIMIT)
            set(skip "a known Wine limitation: ${${limit}_WINE_LIMIT}")
        elseif(emulated AND ${limit}_EMULATOR_LIMIT)
            set(skip "a limit of emulators: ${${limit}_EMULATOR_LIMIT}")
        elseif(arg_SANITIZED AND ${limit}_SANITIZER_LIMIT)
            set(skip "a limit of the sanitizers: ${${limit}_SANITIZER_LIMIT}")
        elseif(requires STREQUAL "locale" AND NOT locale)
            set(skip "no Czech locale (cs_CZ.UTF-8) is installed")
            set(lacking locale)
        elseif(requires STREQUAL "perl" AND NOT PERL)
            set(skip "perl is not installed")
            set(lacking perl)
        endif()
        if(skip)
            reports_add_skipped_test(${test} "${skip}" ${lacking})
            continue()
        endif()
        add_test(
            NAME ${test}
            COMMAND
                ${CMAKE_COMMAND} -DPROGRAM_NAME=${program} -DCASE=${case} -DCRLF=${arg_WINDOWS}
                -DWINE=${arg_WINDOWS} -DRETRY=${arg_RETRY} -DWAIT=${wait} -DLOCALE=${locale}
                -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${test} -P ${here}/run-case.cmake --
                ${arg_EMULATOR} ${file})
        set_tests_properties(${test} PROPERTIES FAIL_REGULAR_EXPRESSION "(^|\n)skipped: ")
        if(arg_FIXTURE)
            set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED ${arg_FIXTURE})
        endif()
    endforeach()
    if(arg_READELF)
        add_test(
            NAME ${prefix}${program}.relro
            COMMAND
                ${CMAKE_COMMAND} -DREADELF=${arg_READELF} -DPROGRAM_FILE=${file}
                "-DEMULATOR=${arg_EMULATOR}"
                -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${prefix}${program}.relro -P
                ${here}/check-relro.cmake)
        if(arg_FIXTURE)
            set_tests_properties(${prefix}${program}.relro PROPERTIES FIXTURES_REQUIRED
                                                                      ${arg_FIXTURE})
        endif()
    endif()
    if(arg_MACHINE)
        reports_linux_machine(${arg_MACHINE} machine)
        cmake_host_system_information(RESULT host QUERY OS_PLATFORM)
    endif()
    if(arg_MACHINE AND host STREQUAL machine_uname)
        find_program(STRACE strace)
        # As started by its own name, and by another, which the refusal must not name.
        foreach(started IN ITEMS "" zzz)
            set(test ${prefix}${program}.refused)
            if(started)
                set(test ${prefix}${program}.refused-as-${started})
            endif()
            if(STRACE)
                add_test(
                    NAME ${test}
                    COMMAND
                        ${CMAKE_COMMAND} -DSTRACE=${STRACE} -DPROGRAM_NAME=${program}
                        -DPROGRAM_FILE=${file} -DSTATUS=${REPORTS_REFUSED_STATUS}
                        -DSTARTED_AS=${started} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${test} -P
                        ${here}/check-refusal.cmake)
            else()
                reports_add_skipped_test(${test} "strace is not installed" strace)
            endif()
        endforeach()
    endif()

    # Every case of the table is a test: its names as the table's lines give them, read apart
    # from reports_case() and REPORTS_CASES, so that no case is left out unseen.
    file(READ ${here}/cases.cmake table)
    string(REGEX MATCHALL "\nreports_case\\([ \n]*[^ \n)]+" lines "${table}")
    get_property(tests DIRECTORY PROPERTY TESTS)
    set(missing)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^\nreports_case\\([ \n]*" "" case "${line}")
        if(NOT ${prefix}${program}.${case} IN_LIST tests)
            list(APPEND missing ${case})
        endif()
    endforeach()
    if(missing OR NOT lines)
        message(FATAL_ERROR "the case table's cases [${missing}] are no tests of ${program}: "
                            "each line of tests/cases.cmake must be one")
    endif()
endfunction()

# reports_add_skipped_test(<name> <reason> [<lacking>...]) adds test <name>, which ctest reports
# as skipped, for <reason>; with <lacking>, the Czech locale (locale) or programs, of which the
# test lacks one at least, it fails where each is there after all (skipped.cmake).
function(reports_add_skipped_test name reason)
    string(REPLACE ";" "," lacking "${ARGN}")
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} "-DREASON=${reason}" -DLACKING=${lacking} -P
                                  ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/skipped.cmake)
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "(^|\n)skipped: ")
endfunction()

# reports_case_statuses(<var>) sets <var> to every status that the case table expects on Linux,
# sorted as numbers: 0 of a report, 1 of a failed write, and those that this host's shell
# reports of a program that a signal ended; and REPORTS_REFUSED_STATUS, of a portable program
# that refuses to start.
function(reports_case_statuses var)
    set(statuses ${REPORTS_REFUSED_STATUS})
    foreach(case IN LISTS REPORTS_CASES)
        set(expects "${REPORTS_CASE_${case}_EXPECTS}")
        if(expects STREQUAL "report")
            list(APPEND statuses 0)
        elseif(expects MATCHES "^error ")
            list(APPEND statuses 1)
        elseif(expects MATCHES "^status ([0-9]+)$")
            list(APPEND statuses ${CMAKE_MATCH_1})
        elseif(expects MATCHES "^signal (.+)$")
            # POSIX's kill -l names the signal of a number, not the number of a name.
            execute_process(
                COMMAND
                    sh -c [[
                    for status in $(seq 129 192); do
                        signal=$(kill -l $((status - 128)) 2>/dev/null) || continue
                        [ "${signal#SIG}" = "$1" ] && echo $status && exit
                    done
                    exit 1
                    ]] sh ${CMAKE_MATCH_1}
                OUTPUT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
            list(APPEND statuses ${status})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES statuses)
    list(SORT statuses COMPARE NATURAL)
    set(${var} ${statuses} PARENT_SCOPE)
endfunction()

# reports_czech_locale(<var>) sets <var> to the Czech locale, cs_CZ.UTF-8, that the locale case
# and man's Czech pages need, or to nothing where the host lacks it.
function(reports_czech_locale var)
    execute_process(COMMAND locale -a OUTPUT_VARIABLE locales ERROR_QUIET)
    set(locale)
    if(locales MATCHES "(^|\n)cs_CZ[.]utf-?8\n")
        set(locale cs_CZ.UTF-8)
    endif()
    set(${var} ${locale} PARENT_SCOPE)
endfunction()
