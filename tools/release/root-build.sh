#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# mmdebstrap's hook (debian.bare_build), on the root $1: builds the source package $REPORTS_DSC
# in /home/builder as the builder, its output beside it, at $REPORTS_EPOCH, with nothing of
# this machine's environment.
# shellcheck disable=SC2016 # the inner shell expands its own $1
chroot "$1" chown -R 1000:1000 /home/builder && chroot "$1" setpriv --reuid=1000 \
    --regid=1000 --clear-groups env -i HOME=/home/builder PATH=/usr/bin:/bin LC_ALL=C.UTF-8 \
    SOURCE_DATE_EPOCH="$REPORTS_EPOCH" sh -c 'cd /home/builder &&
        dpkg-source --extract "$1" source >/dev/null &&
        cd source && dpkg-buildpackage --build=binary --no-sign' sh "$REPORTS_DSC"
