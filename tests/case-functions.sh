# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
#
# The functions of every case script, which tests/add-cases.cmake puts before the lines of the
# case table's script (tests/cases.cmake).
#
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
with_output() {
    # perl's own warning where LANG names a locale that is not installed is not the program's.
    PERL_BADLANG=0 perl "$WITH_OUTPUT" "$@"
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
    # shellcheck disable=SC2016 # the inner shell expands them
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
