# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Wine, for the tests of the Windows programs, in the build's tests and in the verification of
# the release's zip: one Wine prefix for them all, made once, outside the build trees, as it
# takes 1.3 GB: <cache>/reports/wine, where <cache> is $XDG_CACHE_HOME, or ~/.cache. No Mono or
# Gecko to ask for, and no debug output.
#   ${REPORTS_WINE} <program.exe>               runs a Windows program
#   reports_add_wine_fixture(<name> <program.exe>)
# adds the fixture <name>, which the tests of a Windows program require. Wine's server ends a
# second or two after its last program, and a program that starts while it ends loses it
# ("wine client error:0: recvmsg: Connection reset by peer"). So the fixture's first test ends
# any server of the prefix, starts one that waits 60 s for the next program, makes the prefix
# where it is new, and runs <program.exe>; its last ends that server. Wine's own processes,
# which wineboot starts, live as long as the server, so they must not hold the test's output
# open.

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(REPORTS_WINE_PREFIX "$ENV{XDG_CACHE_HOME}/reports/wine")
else()
    set(REPORTS_WINE_PREFIX "$ENV{HOME}/.cache/reports/wine")
endif()
set(wine_environment "WINEPREFIX=${REPORTS_WINE_PREFIX}" WINEDEBUG=-all
                     "WINEDLLOVERRIDES=mscoree,mshtml=")
# env opens no descriptor of its own, so that a case with a closed standard output stays so.
set(REPORTS_WINE env ${wine_environment} wine)

function(reports_add_wine_fixture name program)
    # No semicolon in the script: CTest would split the argument there, as a list.
    add_test(
        NAME ${name}
        COMMAND
            env ${wine_environment} sh -c [[
        mkdir -p "$WINEPREFIX" &&
        (wineserver --kill || true) &&
        wineserver --persistent=60 </dev/null >/dev/null 2>&1 &&
        wine wineboot </dev/null >/dev/null 2>&1 &&
        exec wine "$@"
        ]] sh ${program})
    add_test(NAME ${name}.cleanup COMMAND env ${wine_environment} wineserver --kill)
    set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${name})
    set_tests_properties(${name}.cleanup PROPERTIES FIXTURES_CLEANUP ${name})
endfunction()
