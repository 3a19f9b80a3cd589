# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The verification's part on the packages (tools/verify.cmake): the .deb and the .rpm hold
# exactly their files, and their fields name the package, its version, this machine and the
# dependency on the C library. The .deb is unpacked into <scratch>/deb, the .rpm into
# <scratch>/rpm, for the parts that follow.

reports_release_members(package_members package)
string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" version_regex "${version}") # as a regex
if(EXISTS "${dist}/${deb}")
    execute_process(COMMAND dpkg-deb --contents "${dist}/${deb}"
                    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\n-[^\n]* [.]/usr/[^\n]+" files "\n${listing}")
    list(TRANSFORM files REPLACE "^.* [.]/usr/" "")
    list(SORT files)
    differ("${deb}, beside what it must hold" "${files}" "${package_members}")
    # Its fields: the name, the version, this machine, and the C library.
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    foreach(field IN ITEMS "Package=^reports$" "Version=^${version_regex}$"
                           "Architecture=^${arch}$" "Depends=(^|, )libc6( |,|$)")
        string(REGEX MATCH "^([^=]+)=(.+)$" field "${field}")
        set(name ${CMAKE_MATCH_1})
        set(wanted "${CMAKE_MATCH_2}")
        execute_process(COMMAND dpkg-deb --field "${dist}/${deb}" ${name} OUTPUT_VARIABLE value
                        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        if(NOT value MATCHES "${wanted}")
            fail("${deb}: its field ${name} is [${value}], not as ${wanted} says")
        endif()
    endforeach()
    reports_unpack("${dist}/${deb}" "${scratch}/deb")
endif()
if(EXISTS "${dist}/${rpm}")
    reports_unpack("${dist}/${rpm}" "${scratch}/rpm")
    execute_process(
        COMMAND rpm --query --package --queryformat "[%{FILEMODES:perms} %{FILENAMES}\n]"
                "${dist}/${rpm}" OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "(^|\n)-[^\n]* /usr/[^\n]+" files "${listing}")
    list(TRANSFORM files REPLACE "^\n?.* /usr/" "")
    list(SORT files)
    differ("${rpm}, beside what it must hold" "${files}" "${package_members}")
    # Its header: the name, the version and release, this machine, and the C library.
    execute_process(COMMAND uname -m OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE
                                                          COMMAND_ERROR_IS_FATAL ANY)
    execute_process(
        COMMAND rpm --query --package --queryformat "%{NAME} %{VERSION} %{RELEASE} %{ARCH}"
                "${dist}/${rpm}" OUTPUT_VARIABLE header COMMAND_ERROR_IS_FATAL ANY)
    if(NOT header MATCHES "^reports ${version_regex} 1 ${arch}$")
        fail("${rpm}: its header says [${header}], not [reports ${version} 1 ${arch}]")
    endif()
    execute_process(COMMAND rpm --query --package --requires "${dist}/${rpm}"
                    OUTPUT_VARIABLE requires COMMAND_ERROR_IS_FATAL ANY)
    if(NOT requires MATCHES "(^|\n)libc[.]so[.]6")
        fail("${rpm} names no dependency on the C library: ${requires}")
    endif()
endif()
