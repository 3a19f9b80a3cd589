# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Cross-builds the programs for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix), whose tests run them under Wine:
#   cmake --workflow --preset windows

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Stand-alone programs: the C and C++ runtimes are linked in, so each .exe needs no DLL beside it.
# No link time in the header either, so that the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# The tests run the programs under Wine, which tests/wine.cmake sets up.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
