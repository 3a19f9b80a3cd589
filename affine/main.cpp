// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// affine: the solution of the linear equation a*x + b = 0 for the fixed coefficients below.

// The C library's own header: the programs need no C++ library, and a portable build has none.
#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

constexpr double a = 2; // coefficient of x, a Real
constexpr int b = -1;   // constant term, an Integer

static_assert(a != 0, "a linear equation has one solution only when a is not zero");

constexpr double x = -b / a;
static_assert(x == 0.5);

} // namespace

int main()
{
    // The whole report in one write, at the flush below, and the error line in one write at
    // the exit, whatever the output is: a C library may otherwise write a line at a time, or
    // a byte at a time where it cannot allocate a buffer, and a pipe keeps only a single write
    // whole. So each stream has a buffer of the program's own, which nothing can fail to give.
    static char out[BUFSIZ]; // NOLINT(*-avoid-c-arrays): setvbuf takes C arrays
    static char err[BUFSIZ]; // NOLINT(*-avoid-c-arrays)
    (void)setvbuf(stdout, static_cast<char *>(out), _IOFBF, sizeof out);
    (void)setvbuf(stderr, static_cast<char *>(err), _IOFBF, sizeof err);

    printf("Rovnice %0.0fx+%d=0 ma reseni x=%f\n", a, b, x);

    // A report lost to a full disk or a closed pipe is not a success.
    if (fflush(stdout) != 0 || ferror(stdout) != 0) {
        const int error = errno;
        (void)fprintf(stderr, "affine: %s\n", strerror(error)); // nothing is left to tell it to
        return 1;
    }
    return 0;
}
