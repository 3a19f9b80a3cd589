# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The machine table: the Linux machines that the portable archives are built for, a line each.
# The columns, separated by spaces:
#   machine  the machine's name as uname -m prints it there, and in the archive's name
#   triple   the GNU triple of Debian's cross compiler for it, g++-<triple>
#   musl     the triple under which Debian's musl-dev installs for it, /usr/lib/<musl>
#   arch     Debian's name of the machine, as in musl-dev:<arch>
#   suite    where musl-dev comes from: "installed", the machine's own package, or the Debian
#            suite that the build fetches it from (Debian 12 has no musl-dev:riscv64)
#   qemu     qemu-user's name of the machine, qemu-<qemu>, which runs the tests
#   elf      the ELF header's class, byte order and machine of its programs (e_machine):
#            <32|64><le|be>-<number>, which the release's verification reads
#   kib      the most that its archive may weigh, in KiB: 64, but where its programs alone
#            take more (aarch64's printf does long double, a 128-bit float, in software, and
#            ppc64le's code is the bulkiest), and their 64 KiB page alignment stays
# A new machine is a new line here; nothing else names the machines.
set(REPORTS_LINUX_MACHINES
    "x86_64  x86_64-linux-gnu      x86_64-linux-musl      amd64   installed x86_64  64le-62  64"
    "i686    i686-linux-gnu        i386-linux-musl        i386    installed i386    32le-3   64"
    "aarch64 aarch64-linux-gnu     aarch64-linux-musl     arm64   installed aarch64 64le-183 96"
    "armv7l  arm-linux-gnueabihf   arm-linux-musleabihf   armhf   installed arm     32le-40  64"
    "ppc64le powerpc64le-linux-gnu powerpc64le-linux-musl ppc64el installed ppc64le 64le-21  96"
    "s390x   s390x-linux-gnu       s390x-linux-musl       s390x   installed s390x   64be-22  64"
    "riscv64 riscv64-linux-gnu     riscv64-linux-musl     riscv64 trixie    riscv64 64le-243 64"
)

# reports_linux_machine(<machine> <prefix>) looks <machine> up in the table, and sets
# <prefix>_<column> to each of its columns: <prefix>_triple, <prefix>_musl and so on.
function(reports_linux_machine machine prefix)
    foreach(line IN LISTS REPORTS_LINUX_MACHINES)
        string(REGEX MATCHALL "[^ ]+" fields "${line}")
        list(POP_FRONT fields name)
        if(name STREQUAL machine)
            foreach(column IN ITEMS triple musl arch suite qemu elf kib)
                list(POP_FRONT fields value)
                set(${prefix}_${column} ${value} PARENT_SCOPE)
            endforeach()
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "no Linux machine '${machine}' in cmake/machines.cmake")
endfunction()

# reports_linux_machine_names(<var>) sets <var> to the machines' names, in the table's order.
function(reports_linux_machine_names var)
    set(names)
    foreach(line IN LISTS REPORTS_LINUX_MACHINES)
        string(REGEX MATCH "^[^ ]+" name "${line}")
        list(APPEND names ${name})
    endforeach()
    set(${var} ${names} PARENT_SCOPE)
endfunction()
