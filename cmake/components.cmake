# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The components linked into a program, as its link map tells (the build writes
# <program>.map beside each program), and the Debian package that supplied each one:
#   reports_linked_packages(<var> <map>...)
# sets <var> to the packages, "<name> <version> <copyright file>" each (the path may hold
# spaces, the name and version do not), sorted: every one that supplied a start file the link
# loaded, or a member of an archive that the link took from it.
# What the project's own build made is left out, and so are shared libraries, which a program
# does not contain. A file that no installed package owns must stand in a folder fetched by
# cmake/toolchains/linux-musl.cmake, whose debs/ holds the packages it was unpacked from.
#   reports_package_licence(<var> <package name>)
# sets <var> to the SPDX licence expression of what that package links into a program, from the
# table below; a package that it does not name stops the release, so that no component comes
# in without its licence.

# The Debian packages that supply the parts of a program, and the licence of those parts.
set(REPORTS_PACKAGE_LICENCES
    "^musl(-dev)?$=MIT"
    "^libgcc-[0-9]+-dev(-[a-z0-9]+-cross)?$=GPL-3.0-or-later WITH GCC-exception-3.1"
    "^gcc-mingw-w64-[a-z0-9-]+$=GPL-3.0-or-later WITH GCC-exception-3.1"
    "^mingw-w64-[a-z0-9-]+-dev$=ZPL-2.1 AND LicenseRef-public-domain"
    "^libc6-dev(-[a-z0-9]+-cross)?$=LGPL-2.1-or-later")

function(reports_package_licence var package)
    foreach(entry IN LISTS REPORTS_PACKAGE_LICENCES)
        string(FIND "${entry}" "=" at)
        string(SUBSTRING "${entry}" 0 ${at} pattern)
        math(EXPR at "${at} + 1")
        string(SUBSTRING "${entry}" ${at} -1 licence)
        if(package MATCHES "${pattern}")
            set(${var} "${licence}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "${package} is linked into a program, but cmake/components.cmake names "
                        "no licence for it: add it to REPORTS_PACKAGE_LICENCES")
endfunction()

# The package that owns <file>: "<name> <version> <copyright file>".
function(reports_owner var file)
    execute_process(COMMAND dpkg-query --search "${file}" OUTPUT_VARIABLE owner
                    RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(status EQUAL 0 AND owner MATCHES "^([^:,]+)(:[a-z0-9]+)?: ")
        set(name "${CMAKE_MATCH_1}")
        execute_process(
            COMMAND dpkg-query --show "--showformat=\${Version}" "${CMAKE_MATCH_1}${CMAKE_MATCH_2}"
            OUTPUT_VARIABLE version COMMAND_ERROR_IS_FATAL ANY)
        set(copyright "/usr/share/doc/${name}/copyright")
    elseif(file MATCHES "^(.+)/usr/")
        set(root "${CMAKE_MATCH_1}")
        file(GLOB debs "${root}/debs/*.deb")
        foreach(deb IN LISTS debs)
            execute_process(COMMAND dpkg-deb --contents "${deb}"
                            OUTPUT_VARIABLE contents COMMAND_ERROR_IS_FATAL ANY)
            string(REPLACE "${root}" "" path "${file}")
            string(FIND "${contents}" " .${path}\n" at)
            if(NOT at EQUAL -1)
                execute_process(COMMAND dpkg-deb --field "${deb}" Package Version
                                OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
                string(REGEX REPLACE ".*Package: ([^\n]+).*" "\\1" name "${fields}")
                string(REGEX REPLACE ".*Version: ([^\n]+).*" "\\1" version "${fields}")
                set(copyright "${root}/usr/share/doc/${name}/copyright")
                break()
            endif()
        endforeach()
    endif()
    if(NOT name OR NOT EXISTS "${copyright}")
        message(FATAL_ERROR "no package, or no copyright file of one, owns ${file}, which is "
                            "linked into a program")
    endif()
    set(${var} "${name} ${version} ${copyright}" PARENT_SCOPE)
endfunction()

function(reports_linked_packages var)
    set(files)
    foreach(map IN LISTS ARGN)
        file(READ "${map}" text)
        # The archives that the link took a member from, and the objects that it loaded.
        string(REGEX MATCHALL "\n/[^\n(]+[.]a\\(" members "${text}")
        list(TRANSFORM members REPLACE "^\n(.+)\\($" "\\1")
        string(REGEX MATCHALL "\nLOAD /[^\n]+[.]o\n" objects "${text}")
        list(TRANSFORM objects REPLACE "^\nLOAD (.+)\n$" "\\1")
        list(APPEND files ${members} ${objects})
    endforeach()
    list(REMOVE_DUPLICATES files)
    set(packages)
    foreach(path IN LISTS files)
        file(REAL_PATH "${path}" real)
        reports_owner(owner "${real}")
        list(APPEND packages "${owner}")
    endforeach()
    list(REMOVE_DUPLICATES packages)
    list(SORT packages)
    set(${var} "${packages}" PARENT_SCOPE)
endfunction()
