// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// credit: what a fixed loan costs, the interest compounded once a year: the whole amount
// repaid and the part of it that is interest.

// The C library's own header: the programs need no C++ library, and a portable build has none.
#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

constexpr int principal = 1000; // ECU
constexpr int rate = 20;        // percent a year
constexpr int years = 3;        // the term, which the report spells out: its text changes with it

// A = P * (1 + r/100)^n, a year at a time. The rate is divided as a Real: divided as an
// Integer, any rate under 100 would give a factor of 1.
constexpr double repaid = [] { // ECU
    double amount = principal;
    for (int year = 0; year < years; ++year) {
        amount *= 1 + rate / 100.0;
    }
    return amount;
}();
constexpr double interest = repaid - principal; // ECU

// With these inputs each yearly step lands exactly on a whole number of ECU, although the
// yearly factor has no exact binary form, so the report shows the exact amounts. That is a
// property of these inputs, not of the formula: with others an amount may fall between two
// doubles, and the asserts must then say what holds instead: that it lies within the half
// millionth of an ECU to which "%f" rounds of the amount that the report shows.
static_assert(repaid == 1728);
static_assert(interest == 728);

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

    printf("Pri pujcce %d ECU ", principal);
    printf("na 3 roky");
    printf(" s urokem %d %% ", rate);
    printf("splatime %f ECU ", repaid);
    printf("z toho na urocich %f ECU", interest);

    // A report lost to a full disk or a closed pipe is not a success.
    if (fflush(stdout) != 0 || ferror(stdout) != 0) {
        const int error = errno;
        (void)fprintf(stderr, "credit: %s\n", strerror(error)); // nothing is left to tell it to
        return 1;
    }
    return 0;
}
