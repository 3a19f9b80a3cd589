#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# mmdebstrap's hook (debian.build_root), on the root $1: the user who builds there,
# unprivileged, as Debian's build daemons build, with the home /home/builder.
echo "builder:x:1000:1000::/home/builder:/bin/sh" >>"$1/etc/passwd" &&
    echo "builder:x:1000:" >>"$1/etc/group" && mkdir -m 755 "$1/home/builder"
