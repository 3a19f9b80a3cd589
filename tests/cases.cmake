# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The case table: every program runs in every case, in the build's tests (tests/CMakeLists.txt)
# and on the programs of every release file (tests/shipped/), through run-case.cmake; both add
# them with reports_add_cases(), below.
#   reports_case(<name> <expects> <script> [REQUIRES locale|perl] [AT_ONCE]
#                [WINE <expects> | WINE_LIMIT <why>])
# <script> is a POSIX shell script that runs the program as "$@", with standard input empty
# and standard output and standard error on files; the program's status is the script's.
# It may use $WORK, a prefix for files of its own, $WAIT, a number of seconds, $LOCALE, the
# Czech locale, $NUMBERS, a file of numbers, and the functions of REPORTS_CASE_FUNCTIONS.
# <expects> is one of:
#   report          the report, byte for byte as expected/<program> (each line break CR LF on
#                   Windows), nothing on standard error, status 0
#   error <reason>  status 1, and the one line "<program>: <reason>" on standard error
#   status <n>      status <n>, as a shell reports it (128 plus a signal's number: SIGPIPE 13,
#                   SIGXFSZ 25 on every machine of the machine table), and nothing on standard
#                   error
# REQUIRES names what the case needs, without which it is skipped: the Czech locale, or perl.
# AT_ONCE: the program must end within $WAIT seconds. WINE gives what a Windows program does
# under Wine where that differs; WINE_LIMIT says why Wine cannot show the case, which ctest
# then lists as skipped.
set(REPORTS_CASES)

# What the case scripts may call, beside the command:
#   with_output KIND COMMAND...      tests/with-output.pl
#   to_closed_pipe COMMAND...        COMMAND with standard output a pipe whose reader ended a
#                                    second before
#   under_file_size_limit COMMAND... COMMAND with a file size limit of 0, standard output a file,
#                                    and standard error a pipe, which no limit applies to
# each with COMMAND's status, as a shell reports it, and nothing of the shell's own on
# standard error: a shell names the signal that ended a command, on its standard error as it
# stands then, so the one that waits for COMMAND has its own on /dev/null.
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
]])
# reports_case_script(<var> <case>) sets <var> to the case's whole script: the functions, the
# case's own lines, and the line that records its status in $WORK.status, as a shell reports it.
function(reports_case_script var case)
    set(${var}
        "${REPORTS_CASE_FUNCTIONS}${REPORTS_CASE_${case}_SCRIPT}\necho $? >\"$WORK.status\"\n"
        PARENT_SCOPE)
endfunction()

function(reports_case name expects script)
    cmake_parse_arguments(PARSE_ARGV 3 case "AT_ONCE" "REQUIRES;WINE;WINE_LIMIT" "")
    if(case_UNPARSED_ARGUMENTS OR NOT expects MATCHES "^(report|error .+|status [0-9]+)$"
       OR NOT "${case_REQUIRES}" MATCHES "^(|locale|perl)$")
        message(FATAL_ERROR "case ${name}: not a line of the case table: ${ARGV}")
    endif()
    set(prefix REPORTS_CASE_${name})
    set(${prefix}_EXPECTS "${expects}" PARENT_SCOPE)
    set(${prefix}_SCRIPT "${script}" PARENT_SCOPE)
    foreach(field IN ITEMS AT_ONCE REQUIRES WINE WINE_LIMIT)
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
reports_case(sigpipe-default "status 141" [[to_closed_pipe "$@"]] WINE "error Invalid argument")
# The same with SIGPIPE ignored.
reports_case(sigpipe-ignored "error Broken pipe" [[trap '' PIPE && to_closed_pipe "$@"]]
             WINE "error Invalid argument")
# A file size limit of 0, with SIGXFSZ at its default: killed by it, under Wine too.
reports_case(filesize-default "status 153" [[under_file_size_limit "$@"]])
# The same with SIGXFSZ ignored.
reports_case(filesize-ignored "error File too large" [[trap '' XFSZ && under_file_size_limit "$@"]]
             WINE "error Invalid argument")

# reports_add_cases(<prefix> <program> <file> [WINDOWS] [RETRY] [FIXTURE <name>]
#                   [READELF <readelf>] [EMULATOR <command>...])
# adds, for the build's tests and the verification alike, the test <prefix><program>.<case> for
# each case of the table, which runs <file> as <program>, under <command> where given. WINDOWS:
# a Windows program, run by Wine. RETRY: a start that fails silently runs again, as under Wine.
# Each requires the fixture <name>, where given. With READELF, <prefix><program>.relro too:
# RELRO in effect while it runs (check-relro.cmake).
function(reports_add_cases prefix program file)
    cmake_parse_arguments(PARSE_ARGV 3 arg "WINDOWS;RETRY" "FIXTURE;READELF" "EMULATOR")
    # How long, in seconds, a program may take before stdin-silent finds that it waited for its
    # input: a run takes milliseconds natively, and up to a second under an emulator.
    set(wait 2)
    if(arg_EMULATOR)
        set(wait 6)
    endif()
    reports_czech_locale(locale)
    set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    foreach(case IN LISTS REPORTS_CASES)
        set(test ${prefix}${program}.${case})
        add_test(
            NAME ${test}
            COMMAND
                ${CMAKE_COMMAND} -DPROGRAM_NAME=${program} -DCASE=${case} -DCRLF=${arg_WINDOWS}
                -DWINE=${arg_WINDOWS} -DRETRY=${arg_RETRY} -DWAIT=${wait} -DLOCALE=${locale}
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
endfunction()

# reports_case_statuses(<var>) sets <var> to every status that the case table expects on Linux,
# sorted as numbers: 0 of a report, 1 of a failed write, and those that a shell reports of a
# program that a signal ended.
function(reports_case_statuses var)
    set(statuses)
    foreach(case IN LISTS REPORTS_CASES)
        set(expects "${REPORTS_CASE_${case}_EXPECTS}")
        if(expects STREQUAL "report")
            list(APPEND statuses 0)
        elseif(expects MATCHES "^error ")
            list(APPEND statuses 1)
        elseif(expects MATCHES "^status ([0-9]+)$")
            list(APPEND statuses ${CMAKE_MATCH_1})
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
