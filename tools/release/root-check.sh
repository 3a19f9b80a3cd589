#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# mmdebstrap's hook (debian.checked_in), on the root $1 of another Debian suite, whose /tmp
# holds the release's Debian files: lintian, as the release runs it ($REPORTS_LINTIAN), on the
# .changes ($REPORTS_CHANGES), then the source package's autopkgtest ($REPORTS_DSC) on this
# machine's .deb ($REPORTS_DEB), installed in the root, with the null runner.
# shellcheck disable=SC2016 # the inner shell expands its own $1, $2, $3 and $4
chroot "$1" sh -c 'cd /tmp && lintian $4 "$1" &&
    apt-get update -qq && autopkgtest --output-dir=/tmp/autopkgtest "$2" "./$3" -- null' \
    sh "$REPORTS_CHANGES" "$REPORTS_DSC" "$REPORTS_DEB" "$REPORTS_LINTIAN"
