// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// The physical limit of a report: a process with no C library, no start files and no loader
// that makes a program's one write, its report, and exits. It speaks to Linux on x86_64 by
// system call itself; REPORT is the report, a string literal.

namespace {

// NOLINTBEGIN(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays): no C++ library here
#ifdef REPORT
constexpr char report[] = REPORT;
#else
constexpr char report[] = "\n"; // where no report is named: the checkers' build of this alone
#endif
// NOLINTEND(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
constexpr long length = sizeof report - 1; // without the literal's terminating NUL

constexpr long write_call = 1; // write(2) on x86_64
constexpr long exit_call = 60; // exit(2)
constexpr long standard_output = 1;

} // namespace

extern "C" [[noreturn]] void _start()
{
    long written = 0;
    asm volatile("syscall"
                 : "=a"(written)
                 : "a"(write_call), "D"(standard_output), "S"(static_cast<const char *>(report)),
                   "d"(length)
                 : "rcx", "r11", "memory");
    asm volatile("syscall" : : "a"(exit_call), "D"(written == length ? 0 : 1));
    __builtin_unreachable();
}
