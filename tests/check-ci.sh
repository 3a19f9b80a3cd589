#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Holds .ci/run and tools/check to the steps that tests/ci-steps.txt lists, and
# CMakePresets.json's workflows to tests/workflows.txt, in the tree ROOT (by default this one):
#   tests/check-ci.sh [ROOT]
# Each step must stand in its script as it stands in the list, at the script's top level (in
# no function, condition or loop, which could pass it by), after the one listed before it. What
# steers a script (set, shopt, trap, eval, source, a function, exit, exec, return) stands in its
# listed steps alone, and no failure is ignored outside them: an || only in the condition of
# an if, a while or an until, and no command negated but there. Both sides are compared as
# bash prints a function whose body they are, so that only the commands count, not their
# spacing or comments; bash parses that function without running a line of it, with no PATH.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
steps=tests/ci-steps.txt
found=0
# A command that steers, at a line's start or joined to another by && or ||.
steers='(^|&& |\|\| )(set|shopt|trap|eval|source|\.|function|exit|exec|return|alias)( |;|$)'
condition='^(if|while|until) '

# canonical TEXT: the lines of TEXT's commands as bash prints them, the body of a function,
# each top-level command indented by four spaces; a command that ends before the next has a ;.
canonical() {
    # shellcheck disable=SC2016 # the inner shell expands it
    env -i PATH=/nonexistent "$BASH" --norc --noprofile -c 'eval "canonical() {
$1
}" && declare -f canonical' canonical "$1" | sed '1,2d;$d'
}

fail() {
    echo "$*" >&2
    found=1
}

# check FILE STEP...: FILE takes each STEP (a command's text) in order, at its top level.
check() {
    local file=$1 at=0 step i j k last line
    shift
    mapfile -t script < <(canonical "$(<"$file")")
    local -a listed=()
    for step in "$@"; do
        mapfile -t lines < <(canonical "$step")
        k=${#lines[@]}
        for ((i = at; i + k <= ${#script[@]}; i++)); do
            # Where a command starts at the top level: the first, or after one that ended.
            ((i == 0)) || [[ ${script[i - 1]} == *";" ]] || continue
            for ((j = 0; j < k - 1; j++)); do
                [ "${script[i + j]}" = "${lines[j]}" ] || continue 2
            done
            last=${script[i + k - 1]}
            if [ "$last" = "${lines[k - 1]};" ] || { [ "$last" = "${lines[k - 1]}" ] && ((i + k == ${#script[@]})); }; then
                for ((j = i; j < i + k; j++)); do
                    listed[j]=1
                done
                at=$((i + k))
                continue 2
            fi
        done
        fail "$file does not take the step [${step%%$'\n'*}] of $steps at its top level, after the one listed before it, as it stands there"
    done
    for ((i = 0; i < ${#script[@]}; i++)); do
        [ -z "${listed[i]:-}" ] || continue
        line=${script[i]#"${script[i]%%[! ]*}"}
        line=${line%;}
        if [[ $line =~ $steers ]]; then
            fail "$file: [$line] steers the script outside the steps of $steps, where alone it may"
        elif [[ $line == *"||"* && ! $line =~ $condition ]] || [[ $line == "! "* ]]; then
            fail "$file ignores a failure outside the steps of $steps: [$line]"
        fi
    done
}

# The steps of each script: a line "[FILE]", then its steps, each one as many lines as bash
# needs to parse it whole, the last not ending in a backslash; comments and blank lines between
# steps.
file=
declare -a entries=()
step=
scripts=0
held=" "
while IFS= read -r line || [ -n "$line" ]; do
    if [ -z "$step" ] && [[ $line =~ ^\[([A-Za-z0-9_./-]+)\]$ ]]; then
        next=${BASH_REMATCH[1]}
        if [ -n "$file" ]; then
            check "$file" "${entries[@]}"
        fi
        file=$next
        entries=()
        scripts=$((scripts + 1))
        held+="$file "
    elif [ -n "$step" ] || [[ -n $file && $line =~ ^[^#[:space:]] ]]; then
        step+=${step:+$'\n'}$line
        if [[ $step != *\\ ]] && bash -n <<<"$step" 2>/dev/null; then
            entries+=("$step")
            step=
        fi
    fi
done <"$steps"
[ -z "$step" ] || fail "$steps: a step that does not end: [${step%%$'\n'*}]"
[ -z "$file" ] || check "$file" "${entries[@]}"
# The scripts whose steps it must hold: a section deleted whole holds nothing of its script.
for script in .ci/run tools/check; do
    [[ $held == *" $script "* ]] || fail "$steps has no section [$script], whose steps it must hold"
done

# The workflows: the same in CMakePresets.json as in tests/workflows.txt.
presets=$(cmake --list-presets=workflow | sed -n 's/^  "\(.*\)".*/\1/p' | sort)
wanted=$(awk '!/^#/ && NF { print $1 }' tests/workflows.txt | sort)
if [ "$presets" != "$wanted" ]; then
    fail "CMakePresets.json's workflows [${presets//$'\n'/ }] are not those of tests/workflows.txt [${wanted//$'\n'/ }]"
fi

if ((found)); then
    exit 1
fi
echo "$scripts scripts take every step of $steps, and CMakePresets.json has the workflows of tests/workflows.txt"
