# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Debian packages that this machine does not install, fetched from its own configured Debian
# sources, for another architecture or suite, without root:
#   reports_debian_fetch(<folder> <suite> <arch> <package>... [DEPENDENCY <prefix>]
#                        [RESULT <var>])
# downloads the .deb of each <package> (a name, or name=version) for <arch> from Debian
# <suite> into <folder>, with its sum checked by apt, and writes <folder>/distro, the suite's
# Debian release as a package URL names it (debian-13). With DEPENDENCY, <package> is a
# meta-package, and what is fetched is what it stands for: the package that it depends on
# whose name begins with <prefix>, for each version of the meta-package that the sources
# list, newest first, and then any other package of the suite named <prefix><version>-<the
# rest of the meta-package's name>, newest first, as a kernel's meta-package names its kernel
# (linux-image-arm64: linux-image-6.12.107+deb13-arm64): the first that downloads. A mirror
# may list a version whose file it lacks. Where the update of the suite's security archive
# fails (its index is missing), the suite's other archives serve it alone. It leaves <folder>
# as it is where it holds them already, so that what it fetched once it never fetches
# again. Where one cannot be fetched, it fails, or with RESULT sets <var> to why.
#   reports_debian_distro(<var> <suite>|installed)
# sets <var> to that name of <suite>, or of this machine's own release.

function(reports_debian_distro var suite)
    if(suite STREQUAL "installed")
        file(STRINGS /etc/os-release version REGEX "^VERSION_ID=")
        string(REGEX REPLACE "^VERSION_ID=\"?([0-9]+)\"?$" "\\1" number "${version}")
    else()
        # distro-info-data: version,codename,series,...; bookworm-backports is bookworm's.
        string(REGEX REPLACE "-.*$" "" series "${suite}")
        file(STRINGS /usr/share/distro-info/debian.csv releases REGEX ",${series},")
        string(REGEX MATCH "^[0-9]+" number "${releases}")
    endif()
    if(NOT number MATCHES "^[0-9]+$")
        message(FATAL_ERROR "no Debian release number for '${suite}' (distro-info-data)")
    endif()
    set(${var} debian-${number} PARENT_SCOPE)
endfunction()

function(reports_debian_fetch folder suite arch)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "DEPENDENCY;RESULT" "")
    set(wanted ${arg_UNPARSED_ARGUMENTS})
    list(LENGTH wanted expected)
    list(JOIN wanted " " list)
    string(SHA1 stamp "${suite} ${arch} ${list} ${arg_DEPENDENCY}")
    if(arg_RESULT)
        set(${arg_RESULT} "" PARENT_SCOPE)
    endif()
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
    if(arg_DEPENDENCY)
        set(hook
            [[
cd "$REPORTS_DEBS" && export APT_CONFIG="$MMDEBSTRAP_APT_CONFIG" || exit
for meta in $REPORTS_WANTED
do
    name=${meta%:*}
    rest=${name#"$REPORTS_PREFIX"}
    for candidate in $(
        for version in $(apt-cache madison "$name" | awk '{ print $3 }')
        do
            apt-cache depends "$name=$version" |
                sed -n "s/^ *Depends: \($REPORTS_PREFIX[^ :<]*\).*/\1/p" | head -n 1
        done
        apt-cache pkgnames "$REPORTS_PREFIX" |
            grep -E "^$REPORTS_PREFIX[0-9][0-9.]*(-[0-9]+|[+]deb[0-9]+)?-$rest\$" | sort -rV
    )
    do
        apt-get download -qq "$candidate" 2>/dev/null && continue 2
    done
    printf '%s: no package that %s stands for downloads\n' E "$meta" >&2
    exit 1
done
]])
    endif()
    # No semicolon in the hooks: the command is a list.
    set(command
        ${CMAKE_COMMAND} -E env "REPORTS_DEBS=${folder}" "REPORTS_WANTED=${wanted}"
        "REPORTS_PREFIX=${arg_DEPENDENCY}" mmdebstrap --quiet --mode=chrootless --variant=custom
        --architectures=${arch} --skip=check/empty "--customize-hook=${hook}")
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
        if(arg_RESULT)
            set(${arg_RESULT} "${why}" PARENT_SCOPE)
            return()
        endif()
        message(FATAL_ERROR "${why}")
    endif()
    reports_debian_distro(distro ${suite})
    file(WRITE "${folder}/distro" "${distro}\n")
    file(TOUCH "${folder}/.fetched-${stamp}")
endfunction()
