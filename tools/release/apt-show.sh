#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# mmdebstrap's hook (debian.sums): prints apt's record of each package of $REPORTS_WANTED
# (name:arch=version) into $REPORTS_OUT, an empty line after each.
export APT_CONFIG="$MMDEBSTRAP_APT_CONFIG"
for wanted in $REPORTS_WANTED; do
    apt-cache show --no-all-versions "$wanted" 2>/dev/null
    echo
done >"$REPORTS_OUT"
