# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Cross-builds the programs for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix) and runs them under Wine for the tests:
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

# Every Wine setting stands here: a prefix of the build tree's own (REPORTS_WINEPREFIX, which
# a script that includes this file sets), no Mono or Gecko to ask for, and no debug output.
if(NOT REPORTS_WINEPREFIX)
    set(REPORTS_WINEPREFIX "${CMAKE_BINARY_DIR}/wine")
endif()
set(wine_environment "WINEPREFIX=${REPORTS_WINEPREFIX}" WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=")
# env opens no descriptor of its own, so that a case with a closed standard output stays so.
set(CMAKE_CROSSCOMPILING_EMULATOR env ${wine_environment} wine)

# Wine's server ends a second or two after its last program, and a program that starts while
# it ends loses it ("wine client error:0: recvmsg: Connection reset by peer"). So the tests
# begin with REPORTS_EMULATOR_SETUP <program>, which ends any server of the prefix, starts one
# that waits 60 s for the next program, makes the prefix, and runs <program>; and they end
# with REPORTS_EMULATOR_CLEANUP, which ends that server. Wine's own processes, which wineboot
# starts, live as long as the server, so they must not hold the test's output open. (No
# semicolon in the script: CTest would split the argument there, as a list.)
set(REPORTS_EMULATOR_SETUP env ${wine_environment} sh -c [[
    mkdir -p "$WINEPREFIX" &&
    (wineserver --kill || true) &&
    wineserver --persistent=60 </dev/null >/dev/null 2>&1 &&
    wine wineboot </dev/null >/dev/null 2>&1 &&
    exec wine "$@"
    ]] sh)
set(REPORTS_EMULATOR_CLEANUP env ${wine_environment} wineserver --kill)
