# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The packages' programs for another Linux machine of cmake/machines.txt: linked dynamically
# against glibc, as the packages of this machine are, with Debian's cross compiler for it, and
# tested under qemu-user on its oldest CPU, with the cross compiler's own glibc as the root of
# what they load. The release names it in the environment, as CMake reads it there, for the
# builds of the packaging that names no toolchain, dpkg-buildpackage -a's and rpmbuild
# --target's:
#   CMAKE_TOOLCHAIN_FILE=<this file> REPORTS_MACHINE=s390x rpmbuild -tb --target s390x ...
# qemu-user's -L would name that root, but a test's emulator cannot pass it: cmake -P takes -L
# for its own, even after --. QEMU_LD_PREFIX says the same.

include(${CMAKE_CURRENT_LIST_DIR}/../machines.cmake)
reports_linux_machine("$ENV{REPORTS_MACHINE}" machine)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${machine_uname})
set(CMAKE_CXX_COMPILER ${machine_triple}-g++)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

reports_linux_emulator(emulator machine)
set(CMAKE_CROSSCOMPILING_EMULATOR env QEMU_LD_PREFIX=/usr/${machine_triple} ${emulator})
