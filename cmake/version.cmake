# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The version: data only, set here once for each release (RELEASING.md), and read by the
# build, the release and its verification. CHANGELOG.md's newest release must be this one,
# with its date, which the man pages carry too.
set(REPORTS_VERSION 1.0.0)
