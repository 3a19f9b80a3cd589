# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# What a release is made of, for the release driver (release.cmake), which makes it, and its
# verification (verify.cmake), which checks it: each name from its one source, the data files
# cmake/programs.cmake, cmake/version.cmake and cmake/machines.txt, CHANGELOG.md, the time
# stamp of the commit, and the packages' machine from dpkg and uname.
#   reports_release_epoch(<var> <root>)            the time stamp of everything
#   reports_release_name(<var> <why-var> <root> <epoch>)
#                                                  the version in the files' names
#   reports_release_packages(<deb-var> <rpm-var> <name>)
#   reports_release_files(<var> <name>)            every file of dist/, sorted
#   reports_release_members(<var> linux|windows|package)
#   reports_shipped_readme(<README.md> <output>)   the README as the archives ship it
#   reports_commit_files(<root> <folder>)          copies the commit's files into <folder>
#   reports_unpack(<file> <folder>)                unpacks a release file into <folder>
#   reports_tail(<var> <text> <length>)            the last <length> characters of <text>

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/programs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/version.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/machines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/changelog.cmake)

# SOURCE_DATE_EPOCH where it is set, else the last commit's time, or in the source archive the
# one that it carries in .source-date-epoch.
function(reports_release_epoch var root)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(epoch $ENV{SOURCE_DATE_EPOCH})
    elseif(EXISTS "${root}/.git")
        execute_process(COMMAND git -C "${root}" log -1 --format=%ct OUTPUT_VARIABLE epoch
                        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    elseif(EXISTS "${root}/.source-date-epoch")
        file(STRINGS "${root}/.source-date-epoch" epoch LIMIT_COUNT 1)
    else()
        message(FATAL_ERROR "no SOURCE_DATE_EPOCH: not a git clone, nor a source archive")
    endif()
    if(NOT epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "SOURCE_DATE_EPOCH '${epoch}' is not a number of seconds")
    endif()
    set(${var} ${epoch} PARENT_SCOPE)
endfunction()

# The version that the release files carry: the version of cmake/version.cmake where the tree
# is its release, a commit tagged v<version> whose CHANGELOG.md has no unreleased change; else
# a snapshot of the tree, <version>+snapshot.<YYYYMMDD>.<HHMMSS> at <epoch>, which sorts after
# <version> and before the next, and <why-var> says why. The source archive carries the name in
# .release-version, so that a release made from it is the same.
function(reports_release_name var why_var root epoch)
    set(why "")
    if(EXISTS "${root}/.release-version")
        file(STRINGS "${root}/.release-version" name LIMIT_COUNT 1)
        if(NOT name STREQUAL REPORTS_VERSION)
            set(why "it is the source of a snapshot")
        endif()
    else()
        reports_changelog_unreleased("${root}/CHANGELOG.md" unreleased)
        set(tags "")
        if(EXISTS "${root}/.git")
            execute_process(COMMAND git -C "${root}" tag --points-at HEAD
                            OUTPUT_VARIABLE tags COMMAND_ERROR_IS_FATAL ANY)
        endif()
        if(unreleased GREATER 0)
            set(why "CHANGELOG.md has ${unreleased} unreleased changes")
        elseif(NOT EXISTS "${root}/.git")
            set(why "it is not a git clone, nor a source archive")
        elseif(NOT tags MATCHES "(^|\n)v${REPORTS_VERSION}\n")
            set(why "its commit is not tagged v${REPORTS_VERSION}")
        endif()
        set(name ${REPORTS_VERSION})
        if(why)
            set(ENV{SOURCE_DATE_EPOCH} ${epoch}) # the time that TIMESTAMP gives
            string(TIMESTAMP stamp "%Y%m%d.%H%M%S" UTC)
            set(name ${REPORTS_VERSION}+snapshot.${stamp})
        endif()
    endif()
    set(${var} ${name} PARENT_SCOPE)
    set(${why_var} "${why}" PARENT_SCOPE)
endfunction()

# The file names of the Debian package and the RPM, as CPack names them for this machine.
function(reports_release_packages deb_var rpm_var name)
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE deb_arch
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND uname -m OUTPUT_VARIABLE rpm_arch OUTPUT_STRIP_TRAILING_WHITESPACE
                                                              COMMAND_ERROR_IS_FATAL ANY)
    set(${deb_var} reports_${name}_${deb_arch}.deb PARENT_SCOPE)
    set(${rpm_var} reports-${name}-1.${rpm_arch}.rpm PARENT_SCOPE)
endfunction()

function(reports_release_files var name)
    reports_release_packages(deb rpm ${name})
    reports_linux_machine_names(machines)
    set(files ${deb} ${rpm} reports-${name}-windows-x86_64.zip reports-${name}.tar.gz
              reports-${name}.spdx.json SHA256SUMS)
    foreach(machine IN LISTS machines)
        list(APPEND files reports-${name}-linux-${machine}.tar.gz)
    endforeach()
    list(SORT files)
    set(${var} ${files} PARENT_SCOPE)
endfunction()

# The files that <kind> holds, sorted, beside those of licenses/: bin/<program> and the man
# pages for a Linux archive (linux), <program>.exe for the Windows one (windows), and what is
# installed under usr/ for the packages (package); LICENSE and README.md in an archive.
function(reports_release_members var kind)
    set(members)
    if(kind STREQUAL "windows")
        list(TRANSFORM REPORTS_PROGRAMS APPEND .exe OUTPUT_VARIABLE members)
    else()
        list(TRANSFORM REPORTS_PROGRAMS PREPEND bin/ OUTPUT_VARIABLE members)
        foreach(dir IN ITEMS "" ${REPORTS_MAN_LANGUAGES})
            string(REGEX REPLACE "^(.+)$" "\\1/" dir "${dir}")
            foreach(program IN LISTS REPORTS_PROGRAMS)
                list(APPEND members share/man/${dir}man1/${program}.1.gz)
            endforeach()
            list(APPEND members share/man/${dir}man7/reports.7.gz)
        endforeach()
    endif()
    if(kind STREQUAL "package")
        list(APPEND members share/doc/reports/copyright share/doc/reports/changelog.gz)
    else()
        list(APPEND members LICENSE README.md)
    endif()
    list(SORT members)
    set(${var} ${members} PARENT_SCOPE)
endfunction()

# The archives ship the README without the files that it links to, the pictures and the
# documents of the source: a picture becomes its description, and a link the text that it
# stands on, which names the file of the source archive.
function(reports_shipped_readme readme output)
    file(READ "${readme}" text)
    string(REGEX REPLACE "!\\[([^]]*)\\]\\([^)]*\\)" "\\1" text "${text}")
    string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" text "${text}")
    file(WRITE "${output}" "${text}")
endfunction()

# The commit's files: git's, or, outside git (in an unpacked source archive), the tree's, but
# what the build and the release add.
function(reports_commit_files root folder)
    file(MAKE_DIRECTORY "${folder}")
    if(EXISTS "${root}/.git")
        execute_process(COMMAND git -C "${root}" archive --format=tar HEAD
                        COMMAND tar -x -C "${folder}" COMMAND_ERROR_IS_FATAL ANY)
    else()
        file(GLOB sources LIST_DIRECTORIES true "${root}/*" "${root}/.*")
        list(FILTER sources EXCLUDE REGEX "/(build|dist|[.]source-date-epoch|[.]release-version)$")
        file(COPY ${sources} DESTINATION "${folder}")
    endif()
endfunction()

# Unpacks a release file, or a Debian package, into <folder>, afresh.
function(reports_unpack file folder)
    file(REMOVE_RECURSE "${folder}")
    file(MAKE_DIRECTORY "${folder}")
    if(file MATCHES "[.]deb$")
        execute_process(COMMAND dpkg-deb --extract "${file}" "${folder}" COMMAND_ERROR_IS_FATAL ANY)
    elseif(file MATCHES "[.]rpm$")
        execute_process(COMMAND rpm2cpio "${file}" COMMAND cpio --extract --make-directories --quiet
                        WORKING_DIRECTORY "${folder}" COMMAND_ERROR_IS_FATAL ANY)
    else()
        execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${file}"
                        WORKING_DIRECTORY "${folder}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
endfunction()

# The end of a long output, for a failure's message.
function(reports_tail var text length)
    string(LENGTH "${text}" all)
    math(EXPR from "${all} - ${length}")
    if(from LESS 0)
        set(from 0)
    endif()
    string(SUBSTRING "${text}" ${from} -1 tail)
    set(${var} "${tail}" PARENT_SCOPE)
endfunction()
