# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The verification's part on the archives (tools/verify.cmake): each has one top folder, named
# as the file, and holds exactly the files it must, with modes 644 or 755, owner 0 and every
# time stamp SOURCE_DATE_EPOCH; each Linux archive weighs no more than its programs' bound, and
# REPORTS_ARCHIVE_KIB for the rest (cmake/machines.cmake). Each is unpacked into the scratch
# folder, for the parts that follow: <scratch>/<machine>, <scratch>/windows, <scratch>/source.

# Checks an archive: one top folder, named as the file; exactly <members> besides the folders
# and the notices of licenses/ ("*": any); in a .tar.gz, every mode 644, or 755 for a folder or
# a file that <programs> matches, owner 0, and every time SOURCE_DATE_EPOCH. A zip holds files only, whose times
# are local, to two seconds, and which have no owner.
function(check_archive archive top members programs)
    get_filename_component(file "${archive}" NAME)
    string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" top "${top}") # a regex for the folder
    if(archive MATCHES "[.]tar[.]gz$")
        execute_process(COMMAND tar --list --verbose --numeric-owner --full-time --gzip --file
                                "${archive}" OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    else()
        execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${archive}"
                        OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX REPLACE "(^|\n)([^\n]+)" "\\1-- - - - \\2" listing "${listing}")
    endif()
    string(REGEX REPLACE "\n$" "" listing "${listing}")
    string(REPLACE "\n" ";" listing "${listing}")
    string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S" UTC)
    set(files)
    set(problems)
    foreach(line IN LISTS listing)
        if(NOT line MATCHES "^([-d])([rwx-]+|-) ([^ ]+) +([0-9]+|-) ([0-9-]+ [0-9:]+|-) (.+)$")
            list(APPEND problems "an entry that is not a plain file or folder: ${line}")
            continue()
        endif()
        set(type ${CMAKE_MATCH_1})
        set(mode ${CMAKE_MATCH_2})
        set(owner ${CMAKE_MATCH_3})
        set(time ${CMAKE_MATCH_5})
        set(path ${CMAKE_MATCH_6})
        string(REGEX REPLACE "/$" "" path "${path}")
        if(NOT path MATCHES "^${top}(/|$)")
            list(APPEND problems "${path} is not in the top folder ${top}/")
            continue()
        endif()
        string(REGEX REPLACE "^${top}/?" "" relative "${path}")
        if(type STREQUAL "-")
            list(APPEND files "${relative}")
        endif()
        if(archive MATCHES "[.]tar[.]gz$")
            set(wanted rw-r--r--)
            if(type STREQUAL "d" OR relative MATCHES "${programs}")
                set(wanted rwxr-xr-x)
            endif()
            if(NOT mode STREQUAL wanted OR NOT owner STREQUAL "0/0" OR NOT time STREQUAL stamp)
                list(APPEND problems
                     "${path}: ${type}${mode} ${owner} ${time}, not ${type}${wanted} 0/0 ${stamp}")
            endif()
        endif()
    endforeach()
    list(SORT files)
    foreach(problem IN LISTS problems)
        fail("${file}: ${problem}")
    endforeach()
    if(NOT members STREQUAL "*")
        list(FILTER files EXCLUDE REGEX "^licenses/[^/]+$") # the notices' part judges them
        differ("${file}, beside what it must hold" "${files}" "${members}")
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

# Each Linux archive: its files, and its weight.
reports_release_members(linux_members linux)
list(LENGTH REPORTS_PROGRAMS program_count)
foreach(machine IN LISTS machines)
    reports_linux_machine(${machine} m)
    set(top reports-${version}-linux-${machine})
    set(archive "${dist}/${top}.tar.gz")
    if(NOT EXISTS "${archive}")
        continue()
    endif()
    check_archive("${archive}" ${top} "${linux_members}" "^bin/")
    file(SIZE "${archive}" size)
    math(EXPR bound "(${program_count} * ${m_kib} + ${REPORTS_ARCHIVE_KIB}) * 1024")
    if(size GREATER bound)
        fail("${top}.tar.gz weighs ${size} bytes, more than ${program_count} programs of "
             "${m_kib} KiB (cmake/machines.txt) and ${REPORTS_ARCHIVE_KIB} KiB for the rest")
    endif()
    reports_unpack("${archive}" "${scratch}/${machine}")
endforeach()

# The Windows archive.
set(top reports-${version}-windows-x86_64)
set(archive "${dist}/${top}.zip")
if(EXISTS "${archive}")
    reports_release_members(members windows)
    check_archive("${archive}" ${top} "${members}" "")
    reports_unpack("${archive}" "${scratch}/windows")
endif()

# The source archive: its files are the commit's, whose executables keep their mode.
set(top reports-${version})
set(archive "${dist}/${top}.tar.gz")
if(EXISTS "${archive}")
    execute_process(COMMAND tar --list --verbose --gzip --file "${archive}"
                    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "(^|\n)-rwx[^\n]* [^\n/]+/[^\n]+" executables "${listing}")
    list(TRANSFORM executables REPLACE "^\n?.* [^ /]+/" "")
    list(JOIN executables "|" executables)
    check_archive("${archive}" ${top} "*" "^(${executables})$")
    reports_unpack("${archive}" "${scratch}/source")
endif()
