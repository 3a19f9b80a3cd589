#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The cost of a run of each program, held to its budget:
#   bench.sh -l LINKAGE -c COUNTS [-p PAIRED] BASELINE PROGRAM...
# For each program, and for BASELINE, a program of the same build whose main only returns 0,
# what no load of the machine and no environment of the caller can move, as each runs under
# an empty environment with every process that it forks: its system calls, its page faults
# after exec and its waits (the fewest of the runs), and its CPU time (COUNTS, in 51 rounds
# that run BASELINE and the programs in turn, pinned to one core), and its user instructions
# (valgrind's callgrind). The budget holds its faults, its waits and its instructions beyond
# BASELINE's, and its CPU time as a ratio to BASELINE's in the same round, the median of the
# rounds. Fails when one is
# over the budget that bench/budgets.txt gives the program and LINKAGE, and, saying why, when a
# program is missing, fails, cannot be measured or has no budget, or when valgrind is not
# installed.
# With -p, it reports the distance to the physical limit too, which it does not judge, as
# load moves it: the ratio of the program's wall time to that of limit-PROGRAM beside PAIRED,
# which makes the same one write without a C library, in 2000 paired, interleaved runs of
# PAIRED, pinned to one core: the median, and the quartiles, its spread.
set -eu
# Its numbers are data, read and written with a point, whatever the caller's locale.
export LC_ALL=C

linkage=
counts=
paired=
while getopts l:c:p: option; do
    case $option in
    l) linkage=$OPTARG ;;
    c) counts=$OPTARG ;;
    p) paired=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))

fail() {
    echo "bench: $*" >&2
    exit 1
}
if [ -z "$linkage" ] || [ -z "$counts" ]; then
    fail "usage: bench.sh -l LINKAGE -c COUNTS [-p PAIRED] BASELINE PROGRAM..."
fi
[ -x "$counts" ] || fail "no program $counts, which counts the calls and the faults"
command -v valgrind >/dev/null || fail "valgrind is not installed: it counts the instructions"
budgets="$(dirname "$0")/../bench/budgets.txt"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

instructions() {
    env -i "$(command -v valgrind)" --tool=callgrind --callgrind-out-file=/dev/null -- "$1" \
        >/dev/null 2>"$tmp/callgrind" || fail "$1 failed under valgrind: $(tail -n 3 "$tmp/callgrind")"
    collected=$(sed -n 's/^==[0-9]*== Collected : \([0-9][0-9]*\)$/\1/p' "$tmp/callgrind")
    [ -n "$collected" ] || fail "valgrind counted no instructions of $1"
    echo "$collected"
}

# The first core that this process may use, where the timed runs are pinned, so that a run
# starts on the core that its caller warmed, whatever else runs there.
core=$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')

# The median and the quartiles of the ratio of a program's wall time to its limit's, in paired,
# interleaved runs.
limit_ratio() {
    limit="$(dirname "$paired")/limit-$(basename "$1")"
    if [ -z "$paired" ] || [ ! -x "$limit" ]; then
        echo -
        return
    fi
    taskset -c "$core" "$paired" 2000 "$limit" "$1" >"$tmp/paired" ||
        fail "$paired could not time $1 against $limit"
    awk '{ printf "%s (%s-%s)", $3, $4, $5 }' "$tmp/paired"
}

for program in "$@"; do
    [ -x "$program" ] || fail "no program $program"
done
rounds=51
taskset -c "$core" "$counts" "$rounds" "$@" >"$tmp/counts" ||
    fail "$counts could not count the calls, faults and time of $*"
for program in "$@"; do
    # Each measurement on its own, so that a failed one stops the script.
    count=$(instructions "$program")
    limit=$(limit_ratio "$program")
    printf '%s\t%s\t%s\n' "$(basename "$program")" "$count" "$limit"
done >"$tmp/measured"
paste "$tmp/counts" "$tmp/measured" >"$tmp/table"

# The budgets, by the names of their columns, then the table of what was measured: for each
# program, its calls, faults, waits, CPU time and ratio (counts), its name, instructions and
# limit.
awk -v linkage="$linkage" '
    /^#/ { next }
    !header { for (i = 1; i <= NF; i++) column[$i] = i; header = 1; next }
    $column["linkage"] == linkage {
        print "budget", $column["program"], $column["calls"], $column["faults"], $column["waits"],
            $column["instructions"], $column["time"]
    }' "$budgets" >"$tmp/budgets"
awk -F '\t' -v linkage="$linkage" '
    phase == "budgets" {
        split($0, b, " ")
        calls[b[2]] = b[3]; faults[b[2]] = b[4]; waits[b[2]] = b[5]; budget[b[2]] = b[6]; time[b[2]] = b[7]
        next
    }
    BEGIN {
        printf "%-10s %5s %4s %6s %6s %4s %5s %6s %4s %12s %7s %7s %7s %6s %5s  %s\n", "program",
            "calls", "<=", "faults", "beyond", "<=", "waits", "beyond", "<=", "instructions", "beyond",
            "<=", "cpu/us", "ratio", "<=", "limit (quartiles)"
    }
    {
        split($1, c, " ")
        name = $2
        known = name in budget # before the row names budget[name], which makes it
        first = FNR == 1
        if (first) { base_faults = c[2]; base_waits = c[3]; base = $3 }
        faults_beyond = c[2] - base_faults
        waits_beyond = c[3] - base_waits
        beyond = $3 - base
        printf "%-10s %5d %4s %6d %6s %4s %5d %6s %4s %12d %7s %7s %7.1f %6s %5s  %s\n", name, c[1],
            first ? "" : calls[name], c[2], first ? "-" : faults_beyond, first ? "" : faults[name],
            c[3], first ? "-" : waits_beyond, first ? "" : waits[name], $3, first ? "-" : beyond,
            first ? "" : budget[name], c[4], first ? "-" : sprintf("%.2f", c[5]), first ? "" : time[name], $4
        if (first) next
        if (!known) { unbudgeted = unbudgeted " " name; next }
        if (c[1] > calls[name]) over = over sprintf("\n  %s: %d system calls, over %d", name, c[1], calls[name])
        if (faults_beyond > faults[name])
            over = over sprintf("\n  %s: %d page faults beyond the baseline'\''s, over %d", name, faults_beyond, faults[name])
        if (waits_beyond > waits[name])
            over = over sprintf("\n  %s: %d %s beyond the baseline'\''s, over %d", name, waits_beyond,
                waits_beyond == 1 ? "wait" : "waits", waits[name])
        if (beyond > budget[name])
            over = over sprintf("\n  %s: %d instructions beyond the baseline'\''s, over %d", name, beyond, budget[name])
        if (c[5] > time[name])
            over = over sprintf("\n  %s: %.2f times the baseline'\''s CPU time, over %s", name, c[5], time[name])
    }
    END {
        if (unbudgeted != "") printf "bench/budgets.txt has no %s budget of:%s\n", linkage, unbudgeted
        if (over != "") printf "over the %s budget of bench/budgets.txt:%s\n", linkage, over
        if (unbudgeted != "" || over != "") exit 1
    }' phase=budgets "$tmp/budgets" phase=table "$tmp/table"
