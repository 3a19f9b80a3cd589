# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The case table: every program runs in every case, in the build's tests (tests/CMakeLists.txt)
# and on the programs of every release file (tests/shipped/), through run-case.cmake; both add
# them with reports_add_cases() (tests/add-cases.cmake). A case is a line:
#   reports_case(<name> <expects> <script> [REQUIRES locale|perl] [AT_ONCE]
#                [WINE <expects> | WINE_LIMIT <why>] [EMULATOR_LIMIT <why>]
#                [SANITIZER_LIMIT <why>])
# <script> is a POSIX shell script that runs the program as "$@", with standard input empty
# and standard output and standard error on files; the program's status is the script's.
# It may use $WORK, a prefix for files of its own, $WAIT, a number of seconds, $LOCALE, the
# Czech locale, $STDIN_DATA, the file that stdin-data gives as input, and the functions of tests/case-functions.sh.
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
# Exactly one argument, the one that a user tries first: neither none nor many.
reports_case(one-argument report [["$@" --help]])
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
reports_case(stdin-data report [["$@" <"$STDIN_DATA"]])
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
