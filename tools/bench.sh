#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The cost of a run of each program against a baseline that only returns from main:
#   bench.sh [-m MAX] [-r REFERENCE -R MAX] [-t MAX] [-p PAIRED] BASELINE PROGRAM...
# For each, instructions per run (valgrind's callgrind: the same count whatever the machine's
# load), the median wall time over 200 runs (hyperfine) and an upper bound of the peak
# resident memory (GNU time's, which counts time's own memory from before the exec too, where
# it is installed), each with its ratio to the baseline; with -r, also the ratio of its
# instructions to those of REFERENCE, another baseline (the dynamically linked one, for static
# programs); with -p, the median ratio of its wall time to that of its physical limit,
# limit-PROGRAM beside PAIRED, which makes the same one write without a C library, in 2000
# paired, interleaved runs of PAIRED.
# Fails when a program takes more than -m MAX (default 1.15) times the baseline's
# instructions, or, with -r, more than -R MAX times the reference's instead; and when its
# median wall time is more than -t MAX (default 20) times the baseline's, a stall that no
# noise of a busy machine explains. Fails too, saying which, when a program is missing, fails,
# or cannot be measured, or when hyperfine or valgrind, which the gates need, is missing.
set -eu

max_ratio=1.15
reference=
max_reference=
max_time=20
paired=
runs=200
while getopts m:r:R:t:p: option; do
    case $option in
    m) max_ratio=$OPTARG ;;
    r) reference=$OPTARG ;;
    R) max_reference=$OPTARG ;;
    t) max_time=$OPTARG ;;
    p) paired=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))

fail() {
    echo "bench: $*" >&2
    exit 1
}
command -v valgrind >/dev/null || fail "valgrind is not installed: it counts the instructions"
command -v hyperfine >/dev/null || fail "hyperfine is not installed: it times the stall gate's runs"
[ -z "$reference" ] || [ -n "$max_reference" ] || fail "-r needs -R"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null -- "$1" >/dev/null 2>"$tmp/callgrind" ||
        fail "$1 failed under valgrind: $(tail -n 3 "$tmp/callgrind")"
    collected=$(sed -n 's/^==[0-9]*== Collected : \([0-9][0-9]*\)$/\1/p' "$tmp/callgrind")
    [ -n "$collected" ] || fail "valgrind counted no instructions of $1"
    echo "$collected"
}

# hyperfine splits its command as a shell would: the path goes in single quotes.
quoted() {
    printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}

median_us() {
    hyperfine --shell=none --runs "$runs" --warmup 20 --style none \
        --export-csv "$tmp/hyperfine.csv" "$(quoted "$1")" >/dev/null 2>"$tmp/hyperfine" ||
        fail "hyperfine could not time $1: $(cat "$tmp/hyperfine")"
    awk -F, 'NR == 2 { printf "%.1f", $4 * 1e6 }' "$tmp/hyperfine.csv"
}

# The median ratio of a program's wall time to its limit's, in paired, interleaved runs.
limit_ratio() {
    if [ -z "$paired" ]; then
        echo -
        return
    fi
    limit="$(dirname "$paired")/limit-$(basename "$1")"
    [ -x "$limit" ] || { echo -; return; }
    "$paired" 2000 "$limit" "$1" >"$tmp/paired" || fail "$paired could not time $1 against $limit"
    awk '{ print $3 }' "$tmp/paired"
}

peak_kib() {
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f %M -o "$tmp/time" "$1" >/dev/null || fail "$1 failed under GNU time"
        cat "$tmp/time"
    else
        echo -
    fi
}

reference_count=-
if [ -n "$reference" ]; then
    [ -x "$reference" ] || fail "no program $reference"
    reference_count=$(instructions "$reference")
fi

for program in "$@"; do
    [ -x "$program" ] || fail "no program $program"
    # Each measurement on its own, so that a failed one stops the script.
    count=$(instructions "$program")
    median=$(median_us "$program")
    peak=$(peak_kib "$program")
    limit=$(limit_ratio "$program")
    printf '%s\t%s\t%s\t%s\t%s\n' "$(basename "$program")" "$count" "$median" "$peak" "$limit"
done >"$tmp/table"

awk -F '\t' -v max="$max_ratio" -v reference="$reference_count" -v max_reference="$max_reference" \
    -v max_time="$max_time" '
    function ratio(x, base) { return (x == "-" || base == "-") ? "-" : sprintf("%.2f", x / base) }
    BEGIN {
        printf "%-10s %12s %6s %12s %6s %11s %6s", "program", "instructions", "ratio",
            "median us", "ratio", "peak KiB <=", "ratio"
        if (reference != "-") printf " %9s", "reference"
        printf " %6s\n", "limit"
    }
    NR == 1 { base_i = $2; base_t = $3; base_m = $4 }
    {
        printf "%-10s %12d %6s %12s %6s %11s %6s", $1, $2, ratio($2, base_i), $3, ratio($3, base_t),
            $4, ratio($4, base_m)
        if (reference != "-") printf " %9s", ratio($2, reference)
        printf " %6s\n", $5
        if (NR > 1 && reference == "-" && $2 > max * base_i) { over = over " " $1 }
        if (NR > 1 && reference != "-" && $2 > max_reference * reference) { over_reference = over_reference " " $1 }
        if (NR > 1 && $3 != "-" && base_t != "-" && $3 > max_time * base_t) { stalled = stalled " " $1 }
    }
    END {
        if (over != "") printf "over %.2f times the baseline'\''s instructions:%s\n", max, over
        if (over_reference != "") printf "over %.2f times the reference'\''s instructions:%s\n", max_reference, over_reference
        if (stalled != "") printf "a median wall time over %g times the baseline'\''s, a stall:%s\n", max_time, stalled
        if (over != "" || over_reference != "" || stalled != "") exit 1
    }' "$tmp/table"
