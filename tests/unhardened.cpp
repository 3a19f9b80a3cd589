// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// The unhardened program that the hardening test compares each program with: built by the
// same toolchain without reports_harden(), it tells what the toolchain does by itself, and,
// built with _FORTIFY_SOURCE, whether the toolchain makes a fortified printf of a printf.

#include <stdio.h>

int main(int argc, char ** /*argv*/)
{
    printf("%d\n", argc);
    return 0;
}
