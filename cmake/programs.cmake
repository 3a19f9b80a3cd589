# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The programs and their pages: data only, which the build, the tests, the release and its
# verification include. A program is one line of REPORTS_PROGRAMS, and its source is one
# file, <program>/main.cpp.
set(REPORTS_PROGRAMS
    credit # the cost of a loan
    affine # the root of a linear equation
    parabola # the two roots of a quadratic equation
)
# The languages of the man pages beside English, each a folder man/<language>/.
set(REPORTS_MAN_LANGUAGES cs)
# The status with which a program refuses to start where it cannot make its relocated data
# read-only, as glibc's loader does: the portable programs' start-up
# (cmake/toolchains/linux-musl-relro.cpp), which their tests hold to it, and the documents.
set(REPORTS_REFUSED_STATUS 127)
