#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# mmdebstrap's hook (debian.fetch): downloads $REPORTS_WANTED, names qualified by their
# architecture, with apt, whose own architecture is the fetch's there, into $REPORTS_DEBS.
cd "$REPORTS_DEBS" && export APT_CONFIG="$MMDEBSTRAP_APT_CONFIG" || exit
# shellcheck disable=SC2086 # a list of packages, a word each
apt-get download -qq $REPORTS_WANTED
