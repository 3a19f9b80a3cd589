# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The Linux machines that the portable archives are built for, a line each: the machine's name
# as uname -m prints it there, the GNU triple of Debian's cross compiler for it (g++-<triple>),
# and qemu-user's name for it, which runs the tests (qemu-<name>).
set(linux_machines
    "x86_64  x86_64-linux-gnu       x86_64"
    "i686    i686-linux-gnu         i386"
    "aarch64 aarch64-linux-gnu      aarch64"
    "armv7l  arm-linux-gnueabihf    arm"
    "ppc64le powerpc64le-linux-gnu  ppc64le"
    "s390x   s390x-linux-gnu        s390x"
    "riscv64 riscv64-linux-gnu      riscv64"
)

# linux_machine(<machine> <triple-var> <qemu-var>) looks <machine> up in the table.
function(linux_machine machine triple_var qemu_var)
    foreach(line IN LISTS linux_machines)
        string(REGEX MATCHALL "[^ ]+" fields "${line}")
        list(GET fields 0 name)
        if(name STREQUAL machine)
            list(GET fields 1 triple)
            list(GET fields 2 qemu)
            set(${triple_var} ${triple} PARENT_SCOPE)
            set(${qemu_var} ${qemu} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "no Linux machine '${machine}' in cmake/machines.cmake")
endfunction()
