#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# A fault planted in a program, which the benchmark must find:
#   planted.sh FAULT VERDICT... -- COMMAND...
# runs COMMAND, the benchmark of a copy of a program with FAULT planted in it (plant.cpp),
# and fails unless it fails with each VERDICT, an extended regular expression that must match
# a whole line of its output, the indented lines that follow its "over the ... budget".
set -eu
fault=$1
shift
verdicts=
while [ "$1" != -- ]; do
    verdicts="$verdicts$1
"
    shift
done
shift
if output=$("$@" 2>&1); then
    printf '%s\n' "$output"
    echo "planted.sh: the benchmark passed a program with $fault planted" >&2
    exit 1
fi
printf '%s' "$verdicts" | while IFS= read -r verdict; do
    found=$(printf '%s\n' "$output" | grep -Ex -- "  $verdict") || {
        printf '%s\n' "$output"
        echo "planted.sh: the benchmark failed a program with $fault planted, but not with: $verdict" >&2
        exit 1
    }
    echo "$fault planted: failed, as it must, with: ${found#  }"
done
