# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The case table: every program runs in every case, in the build's tests (tests/CMakeLists.txt)
# and on the programs of every release file (tools/verify.cmake); run-case.cmake sets each up.
# A case expects either the report, byte for byte as expected/<program>, with nothing on
# standard error and status 0, or a failed write (stdout-*, sigpipe-ignored): status 1 and
# one line "<program>: <reason>" on standard error, or nothing where standard error is closed.
set(REPORTS_CASES
    plain         # no arguments, empty standard input
    arguments     # look-alike options, an empty one, a format string, a thousand more
    stdin-data    # standard input carries numbers the program must not read
    stdin-silent  # standard input is a pipe that stays open and is never written
    locale        # LC_ALL, LANG and LC_NUMERIC are Czech, whose decimal mark is a comma
    stdin-closed  # POSIX host
    stdout-full   # POSIX host: /dev/full
    stdout-closed # POSIX host
    stdout-stderr-closed  # POSIX host: the failure cannot be told, but the status tells it
    stdout-stdin-closed   # POSIX host
    sigpipe-default # POSIX host: a pipe that nobody reads, SIGPIPE at its default: killed by it
    sigpipe-ignored # POSIX host: the same with SIGPIPE ignored: "<program>: Broken pipe"
)
# The cases that need the host's POSIX shell or /dev/full, which a POSIX host has for Wine's
# programs too.
set(REPORTS_POSIX_CASES stdin-closed stdout-full stdout-closed stdout-stderr-closed
    stdout-stdin-closed sigpipe-default sigpipe-ignored)
# What Wine cannot show, and why: ctest lists these as skipped under Wine, with the reason.
set(REPORTS_WINE_LIMITS
    "stdout-stderr-closed: Wine's start-up takes the free descriptors 0 to 2 for itself, so the report goes into Wine's own socket"
    "stdout-stdin-closed: Wine's start-up takes the free descriptors 0 to 2 for itself, so the report goes into Wine's own socket"
    "sigpipe-default: a Windows program knows no SIGPIPE; under Wine the write fails instead, as sigpipe-ignored shows"
)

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
