// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// RELRO for the portable Linux programs, linked into each of them by linux-musl.cmake.
//
// A dynamic loader makes a program's GNU_RELRO segment (its GOT, .init_array, .data.rel.ro)
// read-only once it has relocated the program. A static-pie program relocates itself, in musl's
// rcrt1.o, and nothing there does that: without this, -z relro only marks the program. So
// before main, as a loader would: the pages from the one that holds the segment's start up to
// the one that holds its end, read-only. mprotect works in whole pages, and the page after the
// segment's end may hold data that stays writable, so the end rounds down: the linker ends the
// segment on a boundary of the machine's largest page (the build's tests check it), so that no
// part of it is left writable on any kernel.

#include <errno.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/mman.h>

namespace {

// The status of a program that does not start, as glibc's loader gives it: the build's
// REPORTS_REFUSED_STATUS, to which its tests hold this.
constexpr int refused = 127;
static_assert(refused > 1 && refused < 128, "neither a report's status nor a signal's");

// The program's name, as its own lines give it, which the build defines for each program: not
// argv[0], which names whatever the program was started as, or nothing.
constexpr const char *program_name = REPORTS_PROGRAM_NAME;

// For dl_iterate_phdr, which in a static program reports the program alone.
int protect_relro(dl_phdr_info *program, size_t /*size*/, void * /*data*/)
{
    const uintptr_t page = getauxval(AT_PAGESZ);
    for (ElfW(Half) i = 0; i < program->dlpi_phnum; ++i) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): the C array of headers
        const ElfW(Phdr) &segment = program->dlpi_phdr[i];
        if (segment.p_type != PT_GNU_RELRO) {
            continue;
        }
        const uintptr_t start = (program->dlpi_addr + segment.p_vaddr) / page * page;
        const uintptr_t end =
            (program->dlpi_addr + segment.p_vaddr + segment.p_memsz) / page * page;
        // mprotect takes the address as a pointer.
        // NOLINTNEXTLINE(performance-no-int-to-ptr,cppcoreguidelines-pro-type-reinterpret-cast)
        void *const first = reinterpret_cast<void *>(start);
        // As a loader refuses to start a program that it cannot protect, and says why: one
        // line, in one write, as standard error is not buffered.
        if (start != end && mprotect(first, end - start, PROT_READ) != 0) {
            const int error = errno;
            (void)fprintf(stderr, "%s: cannot make its relocated data read-only: %s\n",
                          program_name, strerror(error));
            exit(refused);
        }
    }
    return 1;
}

// First of the constructors, so that the others already run with RELRO in effect.
[[gnu::constructor(101)]] void apply_relro()
{
    dl_iterate_phdr(protect_relro, nullptr);
}

} // namespace
