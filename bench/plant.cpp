// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// A fault planted in a program, linked into a copy of it, for the benchmark to find: before
// main, with PLANT_SPIN, a busy wait of 50 us on the clock; with PLANT_SLEEP, a sleep of 1 ms;
// with PLANT_PAGES, four more pages touched; with PLANT_CHILD, a forked child that does work,
// calls and pages, and that the program waits for. Each costs what it says and no system
// call of the program's own, but the sleep's, and the child's fork and wait.

#include <stdint.h>
#include <time.h>
#include <unistd.h>
#ifdef PLANT_CHILD
#include <sys/wait.h>
#endif

namespace {

#ifdef PLANT_SPIN
constexpr long spin_ns = 50'000;
constexpr long ns_per_s = 1'000'000'000;

long long now_ns()
{
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now); // in the vDSO: no system call
    return static_cast<long long>(now.tv_sec) * ns_per_s + now.tv_nsec;
}
#endif

#ifdef PLANT_SLEEP
constexpr timespec sleep_time{0, 1'000'000}; // 1 ms
#endif

#if defined(PLANT_PAGES) || defined(PLANT_CHILD)
constexpr long largest_page = 65536; // of any Linux machine's
#ifdef PLANT_PAGES
constexpr long touched = 4;
#else
constexpr long touched = 256;
constexpr int child_calls = 1000;
#endif
// Not aligned, which would move the program's other data: the pages within it are.
// NOLINTNEXTLINE(*-avoid-c-arrays,*-avoid-non-const-global-variables): written, to fault
char pages[(touched + 1) * largest_page];

// Writes a byte of each of <touched> pages of <pages>, one fault each.
void touch()
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); // from the auxiliary vector
    // NOLINTNEXTLINE(*-pro-type-reinterpret-cast): an address, rounded up to a page
    const uintptr_t first = (reinterpret_cast<uintptr_t>(&pages[0]) + page - 1) & ~(page - 1);
    for (long i = 0; i < touched; ++i) {
        // NOLINTNEXTLINE(*-reinterpret-cast,performance-no-int-to-ptr): an address in pages
        *reinterpret_cast<volatile char *>(first + static_cast<uintptr_t>(i) * page) = 1;
    }
}
#endif

[[gnu::constructor]] void plant()
{
#ifdef PLANT_SPIN
    const long long start = now_ns();
    while (now_ns() - start < spin_ns) {
    }
#elif defined(PLANT_SLEEP)
    (void)nanosleep(&sleep_time, nullptr);
#elif defined(PLANT_PAGES)
    touch();
#elif defined(PLANT_CHILD)
    const pid_t child = fork();
    if (child == 0) {
        touch();
        for (int i = 0; i < child_calls; ++i) {
            (void)getppid();
        }
        _exit(0);
    }
    int status = 0;
    (void)waitpid(child, &status, 0);
#endif
}

} // namespace
