# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Cross-builds the programs for the Linux machine REPORTS_MACHINE (one of cmake/machines.cmake)
# with Debian's cross compiler for it, and runs the tests under qemu-user:
#   cmake -D CMAKE_TOOLCHAIN_FILE=cmake/linux.cmake -D REPORTS_MACHINE=aarch64 ...

include(${CMAKE_CURRENT_LIST_DIR}/machines.cmake)
linux_machine("${REPORTS_MACHINE}" triple qemu)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES REPORTS_MACHINE)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${REPORTS_MACHINE})

set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# QEMU_LD_PREFIX: where a dynamically linked program of that machine finds its loader and
# libraries. (qemu's -L would say the same, but cmake -P takes -L for its own, even after --.)
set(CMAKE_CROSSCOMPILING_EMULATOR env QEMU_LD_PREFIX=/usr/${triple} qemu-${qemu})
