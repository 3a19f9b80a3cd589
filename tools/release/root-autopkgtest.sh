#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# mmdebstrap's hook (debian.bare_build), on the root $1, after root-build.sh: the source
# package's autopkgtest ($REPORTS_DSC) on the .deb that it built ($REPORTS_DEB), installed in
# the root, with the null runner there: the case table on the installed programs.
# shellcheck disable=SC2016 # the inner shell expands its own $1 and $2
chroot "$1" sh -c 'apt-get update -qq &&
    apt-get install -y -qq --no-install-recommends autopkgtest >/dev/null &&
    cd /home/builder && autopkgtest --output-dir=autopkgtest "$1" "./$2" -- null' \
    sh "$REPORTS_DSC" "$REPORTS_DEB"
