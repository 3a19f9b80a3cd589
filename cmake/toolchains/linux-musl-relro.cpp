// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// RELRO for the portable Linux programs, linked into each of them by linux-musl.cmake.
//
// A dynamic loader makes a program's GNU_RELRO segment (its GOT, .init_array, .data.rel.ro)
// read-only once it has relocated the program. A static-pie program relocates itself, in musl's
// rcrt1.o, and nothing there does that: without this, -z relro only marks the program. So
// before main, as a loader would: the segment's whole pages, read-only. Its last page may be
// shared with data that stays writable, so the segment's end rounds down.

#include <link.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <sys/mman.h>

namespace {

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
        if (start != end && mprotect(first, end - start, PROT_READ) != 0) {
            abort(); // as a loader refuses to start a program that it cannot protect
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
