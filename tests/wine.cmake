# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Wine, for the tests of the Windows programs, in the build's tests and in the verification of
# the release's zips. No Mono or Gecko to ask for, and no debug output.
#   reports_add_wine_fixture(<name> <machine> <program> <program.exe> [STAND_IN <command>])
# adds the fixture <name>, which the tests of the programs of <machine> (cmake/windows.txt)
# require, and sets REPORTS_WINE_<name>, in the caller's scope, to the command that runs one of
# them there: <command> <program.exe>. STAND_IN: the fixture's own start runs under <command>,
# a stand-in for a start of Wine that fails (tests/first-start-fails), which the retry must
# rescue although it is the first start of Wine's session, whose own processes write their
# messages on that start's standard error.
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
# Each machine's own loader runs its programs (cmake/windows.txt): Debian's wine script would
# start the 32-bit one for a 64-bit program where wine32 is installed, which loses its exit
# status, and the 64-bit one runs nothing of a 32-bit program where wine32 is missing, and exits
# 0. Where a machine's loader is missing, its fixture fails, naming the package.

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/windows.cmake)
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(wine_cache "$ENV{XDG_CACHE_HOME}/reports")
else()
    set(wine_cache "$ENV{HOME}/.cache/reports")
endif()
set(wine_template "${wine_cache}/wine")
# The template is a 64-bit prefix, which runs the programs of both machines, so the 64-bit loader
# makes it.
find_program(REPORTS_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)

function(reports_add_wine_fixture name machine program file)
    cmake_parse_arguments(PARSE_ARGV 4 arg "" "STAND_IN" "")
    reports_windows_machine(${machine} windows)
    find_program(REPORTS_WINE_LOADER_${machine} ${windows_loader} PATHS /usr/lib/wine
                 NO_DEFAULT_PATH)
    set(loader ${REPORTS_WINE_LOADER_${machine}})
    string(MD5 run "${CMAKE_BINARY_DIR}/${name}")
    set(environment "WINEPREFIX=${wine_cache}/wine-runs/${run}" "WINELOADER=${loader}"
                    WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
    # env opens no descriptor of its own, so that a case with a closed standard output stays so.
    set(REPORTS_WINE_${name} env ${environment} ${loader} PARENT_SCOPE)
    if(NOT loader OR NOT REPORTS_WINE64)
        set(why
            "the tests of ${machine} Windows programs need Wine's loaders\
 /usr/lib/wine/${windows_loader} and /usr/lib/wine/wine64, from the Debian packages\
 ${windows_wine} and wine64: one is not installed")
        message(WARNING "${why}")
        add_test(NAME ${name} COMMAND sh -c [[echo "$1" >&2 && exit 1]] sh "${why}")
        set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${name})
        return()
    endif()
    # No semicolon in the script: CTest would split the argument there, as a list. The template
    # is made, and copied, under a lock, as other runs may make it at the same time, and its
    # server has ended, saving the registry, before anything is copied. It is made again where
    # it lacks the machine's system DLLs: one made before wine32 was installed has no 32-bit
    # ones, and Wine's update does not add them.
    add_test(
        NAME ${name}
        COMMAND
            env ${environment} "TEMPLATE=${wine_template}" "WINE64=${REPORTS_WINE64}"
            "SYSTEM=${windows_system}" sh -c
            [[
        (wineserver --kill 2>/dev/null || true) &&
        rm -rf "$WINEPREFIX" &&
        mkdir -p "$TEMPLATE" &&
        flock "$TEMPLATE.lock" sh -c '
            [ -e "$TEMPLATE/system.reg" ] && [ -e "$TEMPLATE/drive_c/windows/$SYSTEM/kernel32.dll" ] ||
            { rm -rf "$TEMPLATE" &&
              WINEPREFIX=$TEMPLATE WINELOADER=$WINE64 "$WINE64" wineboot && WINEPREFIX=$TEMPLATE wineserver -w
            } </dev/null >/dev/null 2>&1 &&
            mkdir -p "$WINEPREFIX" &&
            cp -al "$TEMPLATE/." "$WINEPREFIX/" &&
            rm -f "$WINEPREFIX/wineserver" &&
            for file in "$TEMPLATE"/*.reg "$TEMPLATE/.update-timestamp"
            do cp --remove-destination "$file" "$WINEPREFIX/"
            done' &&
        wineserver --persistent=60 </dev/null >/dev/null 2>&1 &&
        exec "$@"
        ]] sh ${CMAKE_COMMAND} -DPROGRAM_NAME=${program} -DCASE=plain -DCRLF=ON -DWINE=ON
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name} -P
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run-case.cmake -- ${arg_STAND_IN} env ${environment}
            ${loader} ${file})
    add_test(NAME ${name}.cleanup
             COMMAND env ${environment} sh -c [[
        wineserver --kill 2>/dev/null
        rm -rf "$WINEPREFIX"
        ]])
    set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${name})
    set_tests_properties(${name}.cleanup PROPERTIES FIXTURES_CLEANUP ${name})
endfunction()
