// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// parabola: the two real roots of the quadratic equation a*x^2 + b*x + c = 0 for the fixed
// coefficients below, through the discriminant.

// The C library's own headers: the programs need no C++ library, and a portable build has none.
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

constexpr int a = 1; // coefficient of x^2
constexpr int b = 4; // coefficient of x
constexpr int c = 3; // constant term

constexpr int discriminant = b * b - 4 * a * c;
static_assert(discriminant == 4);
static_assert(a != 0 && discriminant >= 0, "the report has room for two real roots only");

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

    const double root = sqrt(discriminant);
    const double x1 = (-b + root) / (2 * a); // the larger root, as a > 0
    const double x2 = (-b - root) / (2 * a);

    printf("Kvadraticka rovnice %dx^2 + %dx +%d=0 ma reseni:\n", a, b, c);
    printf("x1=%f\n", x1);
    printf("x2=%f\n", x2);

    // A report lost to a full disk or a closed pipe is not a success.
    if (fflush(stdout) != 0 || ferror(stdout) != 0) {
        const int error = errno;
        (void)fprintf(stderr, "parabola: %s\n", strerror(error)); // nothing is left to tell it to
        return 1;
    }
    return 0;
}
