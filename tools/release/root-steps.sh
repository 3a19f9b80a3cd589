#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# mmdebstrap's hook (check_clients), on the root $1, whose /tmp/work holds the steps that the
# part repositories takes there, steps/NN-NAME.HOW, in their order: each run in the root
# (.root), at a terminal there (.terminal), as dnf asks one before it imports a key, or here,
# given the root's path (.host); each given the answers of work/answers, its output written to
# work/out/NN-NAME.log and its exit status to work/out/NN-NAME.status. A step that fails stops
# none: the part judges each, as an expected refusal fails too. In the root, a step has the
# environment of root's login, not this one's, whose locale would override the one it names.
# shellcheck disable=SC2016 # the inner shell expands its own $0
work="$1/tmp/work"
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
for step in "$work"/steps/*; do
    name=$(basename "$step")
    case "$name" in
    *.root) chroot "$1" env -i HOME=/root PATH=$path sh -c 'cd /tmp/work && exec sh -e "steps/$0"' "$name" ;;
    *.terminal)
        chroot "$1" env -i HOME=/root PATH=$path sh -c 'cd /tmp/work &&
            exec script --quiet --return --command "sh -e steps/$0" /dev/null' "$name"
        ;;
    *.host) sh -e "$step" "$1" ;;
    esac <"$work/answers" >"$work/out/${name%.*}.log" 2>&1
    echo $? >"$work/out/${name%.*}.status"
done
