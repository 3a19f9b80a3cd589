# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The case table: every program runs in every case, in the build's tests (tests/CMakeLists.txt)
# and on the programs of every release file (tests/shipped/), through run-case.cmake; both add
# them with reports_add_cases(), below.
#   reports_case(<name> <expects> <script> [REQUIRES locale|perl] [AT_ONCE]
#                [WINE <expects> | WINE_LIMIT <why>] [EMULATOR_LIMIT <why>]
#                [SANITIZER_LIMIT <why>])
# <script> is a POSIX shell script that runs the program as "$@", with standard input empty
# and standard output and standard error on files; the program's status is the script's.
# It may use $WORK, a prefix for files of its own, $WAIT, a number of seconds, $LOCALE, the
# Czech locale, $NUMBERS, a file of numbers, and the functions of REPORTS_CASE_FUNCTIONS.
# <expects> is one of:
#   report          the report, byte for byte as expected/<program> (each line break CR LF on
#                   Windows), nothing on standard error, status 0
#   error <reason>  status 1, and the one line "<program>: <reason>" on standard error
#   status <n>      status <n>, as a shell reports it, and nothing on standard error
#   signal <NAME>   ended by the signal SIG<NAME>, as the shell of the system that the case
#                   runs on names it, and nothing on standard error: signals have numbers of
#                   their own on some CPUs (SIGXFSZ is 25 on most, 31 on MIPS), so the
#                   status that a shell reports, 128 plus the number, is not the same on each
# REQUIRES names what the case needs, without which it is skipped: the Czech locale, or perl.
# AT_ONCE: the program must end within $WAIT seconds. WINE gives what a Windows program does
# under Wine where that differs; WINE_LIMIT says why Wine cannot show the case, which ctest
# then lists as skipped, EMULATOR_LIMIT why no emulator (qemu-user, Wine) can, and
# SANITIZER_LIMIT why a build with the sanitizers cannot.
set(REPORTS_CASES)

# What the case scripts may call, beside the command:
#   with_output KIND COMMAND...      tests/with-output.pl
#   to_closed_pipe COMMAND...        COMMAND with standard output a pipe whose reader ended a
#                                    second before
#   under_file_size_limit COMMAND... COMMAND with a file size limit of 0, standard output a file,
#                                    and standard error a pipe, which no limit applies to
#   with_least_data KIND COMMAND...
#                                    with_output KIND, with COMMAND under the least data limit
#                                    (ulimit -d), in KiB to within 4 KiB, under which it ends
#                                    with the status that it has without one: its loader or its
#                                    emulator needs some, and a C library cannot allocate
#                                    much more
# each with COMMAND's status, as a shell reports it, and nothing of the shell's own on
# standard error: a shell names the signal that ended a command, on its standard error as it
# stands then, so the one that waits for COMMAND has its own on /dev/null.
#   record_status STATUS             records in $WORK.status the status, as a shell reports it,
#                                    or, where it is 128 plus the number of a signal, "signal
#                                    <NAME>", as the shell names that signal
set(REPORTS_CASE_FUNCTIONS
    [[
with_output() {
    perl "$WITH_OUTPUT" "$@"
}
to_closed_pipe() {
    { sleep 1; "$@"; echo $? >"$WORK.piped"; } | :
    return "$(cat "$WORK.piped")"
}
under_file_size_limit() {
    { (ulimit -f 0 && (exec "$@" >"$WORK.file" 2>&3); status=$?; exit $status) 2>/dev/null
      echo $? >"$WORK.piped"; } 3>&1 | cat >&2
    return "$(cat "$WORK.piped")"
}
record_status() {
    if [ "$1" -gt 128 ] && signal=$(kill -l "$(($1 - 128))" 2>/dev/null); then
        echo "signal ${signal#SIG}" >"$WORK.status"
    else
        echo "$1" >"$WORK.status"
    fi
}
data_limited_output() {
    kind=$1 limit=$2
    shift 2
    with_output "$kind" sh -c 'ulimit -d "$0" && exec "$@"' "$limit" "$@"
}
with_least_data() {
    kind=$1
    shift
    with_output "$kind" "$@" >/dev/null 2>&1
    unlimited=$?
    { low=0 high=4
      until data_limited_output "$kind" "$high" "$@" >/dev/null 2>&1; [ $? -eq "$unlimited" ]; do
          [ "$high" -lt 67108864 ] || return 1
          low=$high high=$((high * 2))
      done
      while [ $((high - low)) -gt 4 ]; do
          middle=$(((low + high) / 2))
          if data_limited_output "$kind" "$middle" "$@" >/dev/null 2>&1; [ $? -eq "$unlimited" ]; then
              high=$middle
          else
              low=$middle
          fi
      done; } 2>/dev/null
    data_limited_output "$kind" "$high" "$@"
}
]])
# reports_case_script(<var> <case>) sets <var> to the case's whole script: the functions, the
# case's own lines, and the line that records its status (record_status).
function(reports_case_script var case)
    set(${var} "${REPORTS_CASE_FUNCTIONS}${REPORTS_CASE_${case}_SCRIPT}\nrecord_status $?\n"
        PARENT_SCOPE)
endfunction()

function(reports_case name expects script)
    cmake_parse_arguments(PARSE_ARGV 3 case "AT_ONCE"
                          "REQUIRES;WINE;WINE_LIMIT;EMULATOR_LIMIT;SANITIZER_LIMIT" "")
    if(case_UNPARSED_ARGUMENTS OR NOT expects MATCHES
                                  "^(report|error .+|status [0-9]+|signal [A-Z][A-Z0-9]*)$"
       OR NOT "${case_REQUIRES}" MATCHES "^(|locale|perl)$")
        message(FATAL_ERROR "case ${name}: not a line of the case table: ${ARGV}")
    endif()
    set(prefix REPORTS_CASE_${name})
    set(${prefix}_EXPECTS "${expects}" PARENT_SCOPE)
    set(${prefix}_SCRIPT "${script}" PARENT_SCOPE)
    foreach(field IN ITEMS AT_ONCE REQUIRES WINE WINE_LIMIT EMULATOR_LIMIT SANITIZER_LIMIT)
        set(${prefix}_${field} "${case_${field}}" PARENT_SCOPE)
    endforeach()
    set(REPORTS_CASES ${REPORTS_CASES} ${name} PARENT_SCOPE)
endfunction()

set(wine_takes
    "Wine's start-up takes the free descriptors 0 to 2 for itself, so the report goes into Wine's own socket"
)

# No arguments, empty standard input.
reports_case(plain report [["$@"]])
# Look-alike options, an empty one, a format string, a thousand more.
reports_case(
    arguments
    report
    [["$@" --help -h --version -v -- '' 'two words' '%s%n%s' - $(awk 'BEGIN { for (i = 0; i <= 1000; i++) print "a" i }')]]
)
# A command line of 42,000 characters.
reports_case(
    arguments-long report
    [["$@" $(awk 'BEGIN { for (i = 1; i <= 6000; i++) printf "a%05d\n", i }')]]
    WINE_LIMIT
        "Windows takes a command line of 32,767 characters at most: Wine refuses a longer one, with status 1"
)
# Standard input carries numbers that the program must not read.
reports_case(stdin-data report [["$@" <"$NUMBERS"]])
# Standard input is a pipe that stays open for $WAIT seconds and is never written.
reports_case(
    stdin-silent
    report
    [[rm -f "$WORK.fifo" && mkfifo "$WORK.fifo" && { sleep "$WAIT" >"$WORK.fifo" & } && "$@" <"$WORK.fifo"]]
    AT_ONCE)
reports_case(stdin-closed report [["$@" <&-]])
# LC_ALL, LANG and LC_NUMERIC are Czech, whose decimal mark is a comma.
reports_case(locale report [[LC_ALL=$LOCALE LANG=$LOCALE LC_NUMERIC=$LOCALE "$@"]] REQUIRES locale)
# Standard output a socket on which each write is one message: the report must be one.
reports_case(
    stdout-messages report [[with_output stdout-messages "$@"]] REQUIRES perl
    WINE_LIMIT "Wine's C runtime writes a text-mode stream a line at a time, whatever its buffer")
reports_case(stdout-full "error No space left on device" [["$@" >/dev/full]])
# The same with standard error a socket on which each write is one message: the line must be one.
reports_case(stderr-messages "error No space left on device" [[with_output stderr-messages "$@"]]
             REQUIRES perl)
# Both again under the least data limit at which the program starts, where a C library could
# not allocate a buffer of its own.
set(emulated "a data limit limits the emulator's own memory, not the program's alone")
set(shadow "AddressSanitizer reserves terabytes for its shadow memory, which no data limit admits")
reports_case(stdout-messages-least-data report [[with_least_data stdout-messages "$@"]]
             REQUIRES perl EMULATOR_LIMIT "${emulated}" SANITIZER_LIMIT "${shadow}")
reports_case(
    stderr-messages-least-data "error No space left on device"
    [[with_least_data stderr-messages "$@"]] REQUIRES perl EMULATOR_LIMIT "${emulated}"
    SANITIZER_LIMIT "${shadow}")
reports_case(stdout-closed "error Bad file descriptor" [["$@" >&-]])
reports_case(stdout-stdin-closed "error Bad file descriptor" [["$@" >&- <&-]]
             WINE_LIMIT "${wine_takes}")
# The failure cannot be told, but the status tells it.
reports_case(stdout-stderr-closed "status 1" [["$@" >&- 2>&-]] WINE_LIMIT "${wine_takes}")
# Standard output a pipe in non-blocking mode that is full, which nobody reads.
reports_case(
    stdout-nonblocking-full "error Resource temporarily unavailable"
    [[with_output stdout-nonblocking-full "$@"]] REQUIRES perl
    WINE_LIMIT "Wine waits for room in a full non-blocking pipe, for ever")
# A pipe that nobody reads any more when the program writes, with SIGPIPE at its default:
# killed by it. A Windows program knows no SIGPIPE: under Wine, its write fails.
reports_case(sigpipe-default "signal PIPE" [[to_closed_pipe "$@"]] WINE "error Invalid argument")
# The same with SIGPIPE ignored.
reports_case(sigpipe-ignored "error Broken pipe" [[trap '' PIPE && to_closed_pipe "$@"]]
             WINE "error Invalid argument")
# A file size limit of 0, with SIGXFSZ at its default: killed by it, under Wine too.
reports_case(filesize-default "signal XFSZ" [[under_file_size_limit "$@"]])
# The same with SIGXFSZ ignored.
reports_case(filesize-ignored "error File too large" [[trap '' XFSZ && under_file_size_limit "$@"]]
             WINE "error Invalid argument")

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/machines.cmake) # for MACHINE, below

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
# why, with REPORTS_REFUSED_STATUS (check-refusal.cmake, which needs strace).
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
    set(emulated OFF)
    if(arg_EMULATOR AND NOT arg_RETRY)
        set(emulated ON)
    endif()
    set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    foreach(case IN LISTS REPORTS_CASES)
        set(test ${prefix}${program}.${case})
        add_test(
            NAME ${test}
            COMMAND
                ${CMAKE_COMMAND} -DPROGRAM_NAME=${program} -DCASE=${case} -DCRLF=${arg_WINDOWS}
                -DWINE=${arg_WINDOWS} -DRETRY=${arg_RETRY} -DSANITIZED=${arg_SANITIZED}
                -DEMULATED=${emulated} -DWAIT=${wait} -DLOCALE=${locale}
                -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${test} -P ${here}/run-case.cmake --
                ${arg_EMULATOR} ${file})
        set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "(^|\n)skipped: ")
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
    endif()
    if(arg_MACHINE)
        reports_linux_machine(${arg_MACHINE} machine)
        cmake_host_system_information(RESULT host QUERY OS_PLATFORM)
    endif()
    if(arg_MACHINE AND host STREQUAL machine_uname)
        set(test ${prefix}${program}.refused)
        find_program(STRACE strace)
        if(STRACE)
            add_test(
                NAME ${test}
                COMMAND
                    ${CMAKE_COMMAND} -DSTRACE=${STRACE} -DPROGRAM_NAME=${program}
                    -DPROGRAM_FILE=${file} -DSTATUS=${REPORTS_REFUSED_STATUS}
                    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${test} -P ${here}/check-refusal.cmake)
        else()
            add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E echo
                                          "skipped: strace is not installed")
        endif()
        set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "(^|\n)skipped: ")
    endif()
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
