# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Debian packages that this machine does not install, fetched from its own configured Debian
# sources, for another architecture or suite, without root, as the linux toolchain fetches musl
# for a machine whose musl-dev this machine's Debian lacks:
#   reports_debian_fetch(<folder> <suite> <arch> <package>...)
# downloads the .deb of each <package> (a name, or name=version) for <arch> from Debian
# <suite> into <folder>, with its sum checked by apt, and writes <folder>/distro, the suite's
# Debian release as a package URL names it (debian-13), which the release's bill of materials
# reads. Where the update of the suite's security archive fails (its index is missing), the
# suite's other archives serve it alone. It leaves <folder> as it is where it holds them
# already, so that what it fetched once it never fetches again. Where one cannot be fetched,
# it fails. (The release tooling fetches so too, in tools/release/debian.py.)
#   reports_debian_distro(<var> <suite>)
# sets <var> to that name of <suite>.

function(reports_debian_distro var suite)
    # distro-info-data: version,codename,series,...; bookworm-backports is bookworm's.
    string(REGEX REPLACE "-.*$" "" series "${suite}")
    file(STRINGS /usr/share/distro-info/debian.csv releases REGEX ",${series},")
    string(REGEX MATCH "^[0-9]+" number "${releases}")
    if(NOT number MATCHES "^[0-9]+$")
        message(FATAL_ERROR "no Debian release number for '${suite}' (distro-info-data)")
    endif()
    set(${var} debian-${number} PARENT_SCOPE)
endfunction()

function(reports_debian_fetch folder suite arch)
    set(wanted ${ARGN})
    list(LENGTH wanted expected)
    list(JOIN wanted " " list)
    string(SHA1 stamp "${suite} ${arch} ${list} ")
    if(EXISTS "${folder}/.fetched-${stamp}")
        return()
    endif()
    file(REMOVE_RECURSE "${folder}")
    file(MAKE_DIRECTORY "${folder}")
    list(TRANSFORM wanted REPLACE "^([^=]+)" "\\1:${arch}")
    list(JOIN wanted " " wanted)
    # apt's own architecture is <arch> there.
    set(hook
        [[cd "$REPORTS_DEBS" && export APT_CONFIG="$MMDEBSTRAP_APT_CONFIG" && apt-get download -qq $REPORTS_WANTED]]
    )
    # No semicolon in the hooks: the command is a list.
    set(command
        ${CMAKE_COMMAND} -E env "REPORTS_DEBS=${folder}" "REPORTS_WANTED=${wanted}" mmdebstrap
        --quiet --mode=chrootless --variant=custom --architectures=${arch} --skip=check/empty
        "--customize-hook=${hook}")
    execute_process(COMMAND ${command} ${suite} /dev/null RESULT_VARIABLE status
                    ERROR_VARIABLE error)
    if(NOT status EQUAL 0 AND error MATCHES "apt-get update")
        set(alone [[sed -i '/-security /d' "$1/etc/apt/sources.list"]])
        execute_process(COMMAND ${command} "--setup-hook=${alone}" ${suite} /dev/null
                        RESULT_VARIABLE status ERROR_VARIABLE error)
    endif()
    file(GLOB debs "${folder}/*.deb")
    list(LENGTH debs count)
    if(NOT status EQUAL 0 OR NOT count EQUAL expected)
        # apt's errors and the hooks', not mmdebstrap's own, which repeat the hook.
        string(REGEX MATCHALL "E: [^\n]+" reasons "${error}")
        list(FILTER reasons EXCLUDE REGEX "^E: (setup failed|mmdebstrap failed)")
        list(JOIN reasons " " reasons)
        set(why "could not fetch ${wanted} from Debian ${suite} with mmdebstrap (Debian "
                "package mmdebstrap): ${status} ${reasons}")
        string(JOIN "" why ${why})
        message(FATAL_ERROR "${why}")
    endif()
    reports_debian_distro(distro ${suite})
    file(WRITE "${folder}/distro" "${distro}\n")
    file(TOUCH "${folder}/.fetched-${stamp}")
endfunction()
