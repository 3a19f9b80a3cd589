#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The cost of a run of each program, held to its budget:
#   bench.sh -l LINKAGE -c COUNTS [-p PAIRED] BASELINE PROGRAM...
# For each program, and for BASELINE, a program of the same build whose main only returns 0,
# what no load of the machine and no environment of the caller can move, as each runs under
# an empty environment: its system calls and its page faults after exec (COUNTS, the fewest
# faults of 5 runs), and its user instructions (valgrind's callgrind), of which the budget
# holds those beyond BASELINE's. Fails when one is over the budget that bench/budgets.txt
# gives the program and LINKAGE, and, saying why, when a program is missing, fails, cannot
# be measured or has no budget, or when valgrind is not installed.
# With -p, it reports the distance to the physical limit too, which it does not judge, as
# load moves it: the ratio of the program's wall time to that of limit-PROGRAM beside PAIRED,
# which makes the same one write without a C library, in 2000 paired, interleaved runs of
# PAIRED, pinned to one core: the median, and the quartiles, its spread.
set -eu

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

# The system calls of a run, and the fewest page faults after exec of 5 runs.
calls_faults() {
    : >"$tmp/counts"
    for _ in 1 2 3 4 5; do
        "$counts" "$1" >>"$tmp/counts" || fail "$counts could not count the calls and faults of $1"
    done
    sort -n -k 2 "$tmp/counts" | head -n 1
}

# The median and the quartiles of the ratio of a program's wall time to its limit's, in paired,
# interleaved runs on the first core that this process may use.
limit_ratio() {
    limit="$(dirname "$paired")/limit-$(basename "$1")"
    if [ -z "$paired" ] || [ ! -x "$limit" ]; then
        echo -
        return
    fi
    core=$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')
    taskset -c "$core" "$paired" 2000 "$limit" "$1" >"$tmp/paired" ||
        fail "$paired could not time $1 against $limit"
    awk '{ printf "%s (%s-%s)", $3, $4, $5 }' "$tmp/paired"
}

for program in "$@"; do
    [ -x "$program" ] || fail "no program $program"
    # Each measurement on its own, so that a failed one stops the script.
    count=$(instructions "$program")
    counted=$(calls_faults "$program")
    limit=$(limit_ratio "$program")
    printf '%s\t%s\t%s\t%s\n' "$(basename "$program")" "$counted" "$count" "$limit"
done >"$tmp/table"

# The budgets, by the names of their columns, then the table of what was counted.
awk -v linkage="$linkage" '
    /^#/ { next }
    !header { for (i = 1; i <= NF; i++) column[$i] = i; header = 1; next }
    $column["linkage"] == linkage {
        print "budget", $column["program"], $column["calls"], $column["faults"], $column["instructions"]
    }' "$budgets" >"$tmp/budgets"
awk -F '\t' -v linkage="$linkage" '
    phase == "budgets" { split($0, b, " "); calls[b[2]] = b[3]; faults[b[2]] = b[4]; budget[b[2]] = b[5]; next }
    BEGIN {
        printf "%-10s %5s %6s %7s %6s %12s %8s %8s  %s\n", "program", "calls", "<=", "faults",
            "<=", "instructions", "beyond", "<=", "limit (quartiles)"
    }
    {
        split($2, c, " ")
        known = $1 in budget # before the row names budget[$1], which makes it
        if (FNR == 1) { base = $3 }
        beyond = FNR == 1 ? "-" : $3 - base
        printf "%-10s %5d %6s %7d %6s %12d %8s %8s  %s\n", $1, c[1], FNR == 1 ? "" : calls[$1],
            c[2], FNR == 1 ? "" : faults[$1], $3, beyond, FNR == 1 ? "" : budget[$1], $4
        if (FNR == 1) next
        if (!known) { unbudgeted = unbudgeted " " $1; next }
        if (c[1] > calls[$1]) over = over sprintf(" %s: %d system calls, over %d;", $1, c[1], calls[$1])
        if (c[2] > faults[$1]) over = over sprintf(" %s: %d page faults, over %d;", $1, c[2], faults[$1])
        if (beyond > budget[$1]) over = over sprintf(" %s: %d instructions beyond the baseline'\''s, over %d;", $1, beyond, budget[$1])
    }
    END {
        if (unbudgeted != "") printf "bench/budgets.txt has no %s budget of:%s\n", linkage, unbudgeted
        if (over != "") printf "over the %s budget of bench/budgets.txt:%s\n", linkage, over
        if (unbudgeted != "" || over != "") exit 1
    }' phase=budgets "$tmp/budgets" phase=table "$tmp/table"
