#!/bin/sh
# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# mmdebstrap's setup hook (debian.with_apt), on the root $1: where the update of the suite's
# security archive fails (its index is missing), the suite's other archives serve it alone.
sed -i '/-security /d' "$1/etc/apt/sources.list"
