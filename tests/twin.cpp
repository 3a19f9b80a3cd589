// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// A program built without the project's hardening, to tell what the toolchain does by itself,
// and whether it makes a fortified printf of a printf.

#include <cstdio>

int main(int argc, char ** /*argv*/)
{
    std::printf("%d\n", argc);
    return 0;
}
