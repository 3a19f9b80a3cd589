// SPDX-FileCopyrightText: 2026 The reports authors
// SPDX-License-Identifier: MIT

// One instruction that the CPU of the cross compiler's baseline lacks, which the next one of
// its line has: run on the machine table's cpu model, it must die of SIGILL, which proves
// the model as old as the baseline that the README names. Written as its bytes, so that the
// assembler takes it without an option that would choose that newer CPU.

int main()
{
#if defined(__x86_64__)
    asm volatile(".byte 0xf3, 0x0f, 0xb8, 0xc0" ::: "eax"); // popcnt %eax, %eax: x86-64 v2
#elif defined(__i386__)
    asm volatile(".byte 0x0f, 0x57, 0xc0"); // xorps %xmm0, %xmm0: SSE, the Pentium III
#elif defined(__aarch64__)
    asm volatile(".inst 0x2e428420" ::: "v0"); // sqrdmlah v0.4h, v1.4h, v2.4h: ARMv8.1
#elif defined(__arm__) && defined(__thumb2__)
    asm volatile(".inst.w 0xef000800" ::: "d0"); // vadd.i8 d0, d0, d0: NEON, as Thumb-2
#elif defined(__arm__)
    asm volatile(".inst 0xf2000800" ::: "d0"); // vadd.i8 d0, d0, d0: NEON
#elif defined(__powerpc64__)
    asm volatile(".long 0x7c630434" ::: "r3"); // cnttzw r3, r3: POWER9
#elif defined(__riscv)
    asm volatile(".insn 4, 0x20a52533" ::: "a0"); // sh1add a0, a0, a0: Zba
#else
#error "no instruction beyond this machine's baseline is known"
#endif
    return 0;
}
