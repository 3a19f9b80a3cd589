# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Wine, for the tests of the Windows programs, in the build's tests and in the verification of
# the release's zip. No Mono or Gecko to ask for, and no debug output.
#   ${REPORTS_WINE} <program.exe>                         runs a Windows program
#   reports_add_wine_fixture(<name> <program> <program.exe>)
# adds the fixture <name>, which the tests of a Windows program require.
#
# A Wine prefix takes 0.7 to 1.3 GB. It is made once, outside the build trees, as a template:
# <cache>/reports/wine, where <cache> is $XDG_CACHE_HOME, or ~/.cache. Each build tree, and each
# verification, runs a prefix of its own, <cache>/reports/wine-runs/<id>, whose files are hard
# links to the template's, but for the registry, which Wine rewrites: a prefix has one server,
# so that no other run, of this clone or another, can end this one's.
#
# Wine's server ends a second or two after its last program, and a program that starts while
# it ends loses it ("wine client error:0: recvmsg: Connection reset by peer"). So the fixture's
# first test makes the template where it is new, makes the run's prefix from it afresh, starts
# a server there that waits 60 s for the next program, and runs <program.exe> in the case
# "plain", retried as every case is (run-case.cmake); its last ends that server and removes the
# prefix. Wine's own processes, which wineboot starts, live as long as the server, so they must
# not hold the test's output open.
#
# The 64-bit loader runs the programs itself: Debian's wine script would start the 32-bit one
# where wine32 is installed, which loses a 64-bit program's exit status.

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(wine_cache "$ENV{XDG_CACHE_HOME}/reports")
else()
    set(wine_cache "$ENV{HOME}/.cache/reports")
endif()
set(wine_template "${wine_cache}/wine")
string(MD5 wine_run "${CMAKE_BINARY_DIR}")
set(wine_prefix "${wine_cache}/wine-runs/${wine_run}")
find_program(REPORTS_WINE64 wine64 PATHS /usr/lib/wine)
set(wine_environment "WINEPREFIX=${wine_prefix}" "WINELOADER=${REPORTS_WINE64}" WINEDEBUG=-all
                     "WINEDLLOVERRIDES=mscoree,mshtml=")
# env opens no descriptor of its own, so that a case with a closed standard output stays so.
set(REPORTS_WINE env ${wine_environment} ${REPORTS_WINE64})

function(reports_add_wine_fixture name program file)
    # No semicolon in the script: CTest would split the argument there, as a list. The template
    # is made under a lock, as other runs may make it at the same time, and its server has
    # ended, saving the registry, before anything is copied.
    add_test(
        NAME ${name}
        COMMAND
            env ${wine_environment} "TEMPLATE=${wine_template}" sh -c [[
        mkdir -p "$TEMPLATE" &&
        flock "$TEMPLATE.lock" sh -c '
            [ -e "$TEMPLATE/system.reg" ] ||
            { WINEPREFIX=$TEMPLATE "$WINELOADER" wineboot && WINEPREFIX=$TEMPLATE wineserver -w
            } </dev/null >/dev/null 2>&1' &&
        (wineserver --kill 2>/dev/null || true) &&
        rm -rf "$WINEPREFIX" &&
        mkdir -p "$WINEPREFIX" &&
        cp -al "$TEMPLATE/." "$WINEPREFIX/" &&
        rm -f "$WINEPREFIX/wineserver" &&
        for file in "$TEMPLATE"/*.reg "$TEMPLATE/.update-timestamp"
        do cp --remove-destination "$file" "$WINEPREFIX/"
        done &&
        wineserver --persistent=60 </dev/null >/dev/null 2>&1 &&
        exec "$@"
        ]] sh ${CMAKE_COMMAND} -DPROGRAM_NAME=${program} -DCASE=plain -DCRLF=ON -DWINE=ON
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name} -P
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run-case.cmake -- ${REPORTS_WINE} ${file})
    add_test(NAME ${name}.cleanup
             COMMAND env ${wine_environment} sh -c [[
        wineserver --kill 2>/dev/null
        rm -rf "$WINEPREFIX"
        ]])
    set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${name})
    set_tests_properties(${name}.cleanup PROPERTIES FIXTURES_CLEANUP ${name})
endfunction()
