# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Cross-builds the programs for Windows with MinGW-w64, for the machine REPORTS_WINDOWS_MACHINE
# of cmake/windows.txt (Debian's g++-mingw-w64-<machine>-posix), whose tests run them under
# Wine:
#   cmake --workflow --preset windows        # x86_64
#   cmake --workflow --preset windows-i686

include(${CMAKE_CURRENT_LIST_DIR}/../windows.cmake)
if(NOT REPORTS_WINDOWS_MACHINE)
    set(REPORTS_WINDOWS_MACHINE x86_64)
endif()
reports_windows_machine("${REPORTS_WINDOWS_MACHINE}" machine)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES REPORTS_WINDOWS_MACHINE)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${REPORTS_WINDOWS_MACHINE})

set(CMAKE_CXX_COMPILER ${machine_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${machine_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${machine_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Stand-alone programs: the C and C++ runtimes are linked in, so each .exe needs no DLL beside it.
# No link time in the header either, so that the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# The tests run the programs under Wine's loader for the machine, which tests/wine.cmake sets up.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/${machine_loader})
