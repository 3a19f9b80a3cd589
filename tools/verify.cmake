# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Verifies a finished dist/ as users get it, and rebuilds nothing of it:
#   cmake [-D DIST=<folder>] -P tools/verify.cmake     (DIST: by default dist/)
# The release driver runs it last. It fails, saying what is wrong, unless:
#   - dist/ holds exactly the files that the release makes (tools/release-files.cmake), and
#     the README's Download table has a row for each, and none for any other;
#   - SHA256SUMS lists every other file, and nothing else, each with its right sum;
#   - the bill of materials names each other file with its sum, and, for each archive, the
#     packages whose notices its licenses/ holds;
#   - each archive has one top folder, named as the file, holds exactly the files it must,
#     with modes 644 or 755, owner 0 and every time stamp SOURCE_DATE_EPOCH; a Linux archive
#     weighs no more than the machine table allows;
#   - the programs unpacked from them pass the whole case table (tests/cases.cmake): each
#     Linux archive's under qemu-user for its machine, for which readelf shows them built,
#     static, without an interpreter and hardened; the zip's under Wine; the .deb's natively;
#     and each Linux program runs with its RELRO in effect (tests/check-relro.cmake);
#   - the .deb and the .rpm hold exactly their files, and name their dependencies;
#   - the README's two lines pass in the unpacked source archive.

cmake_minimum_required(VERSION 3.25)

get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT DIST)
    set(DIST "${root}/dist")
endif()
get_filename_component(dist "${DIST}" ABSOLUTE)
include(${root}/cmake/machines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/release-files.cmake)
reports_release_version(version "${root}")
reports_release_packages(deb rpm ${version})
reports_read_list(programs "${root}/CMakeLists.txt" REPORTS_PROGRAMS)
set(ENV{TZ} UTC)
set(ENV{LC_ALL} C.UTF-8)
unset(ENV{CMAKE_GENERATOR})

# fail(<text>...) records a failure, its texts joined; a list in them reads as "a, b".
set(failures)
function(fail)
    set(failure "")
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE ${last})
        string(APPEND failure "${ARGV${i}}")
    endforeach()
    string(REPLACE ";" ", " failure "${failure}")
    message(STATUS "FAILED: ${failure}")
    set(failures ${failures} "${failure}" PARENT_SCOPE)
endfunction()

# Every time stamp is the one that the source archive carries (and SOURCE_DATE_EPOCH, where
# it is set, must be the same).
set(epoch "")
if(EXISTS "${dist}/reports-${version}.tar.gz")
    execute_process(COMMAND tar --extract --to-stdout --gzip --file "${dist}/reports-${version}.tar.gz"
        reports-${version}/.source-date-epoch OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    fail("reports-${version}.tar.gz carries no time stamp, .source-date-epoch")
    set(epoch 0)
elseif(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL epoch)
    fail("SOURCE_DATE_EPOCH is $ENV{SOURCE_DATE_EPOCH}, but the source archive carries ${epoch}")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)

# The set of files, from the version and the machine table, and from the README's table.
reports_release_files(expected "${root}")
file(GLOB present RELATIVE "${dist}" "${dist}/*")
list(SORT present)
# differ(<what> <is> <should be>) fails naming what one list has that the other lacks.
function(differ what is should)
    set(lacking ${should})
    list(REMOVE_ITEM lacking ${is} "")
    set(extra ${is})
    list(REMOVE_ITEM extra ${should} "")
    if(lacking OR extra)
        fail("${what}: lacks [${lacking}], and has beside [${extra}]")
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()
differ("dist/, as the release makes it" "${present}" "${expected}")
file(READ "${root}/README.md" readme)
string(REGEX MATCH "\n## Download\n.*" download "${readme}")
string(REGEX MATCHALL "\n[|] `[^`]+` [|]" rows "${download}")
list(TRANSFORM rows REPLACE "^\n[|] `([^`]+)` [|]$" "\\1")
list(TRANSFORM rows REPLACE "V" "${version}")
list(SORT rows)
differ("README.md's Download table, beside the files that the release makes" "${rows}"
    "${expected}")

# SHA256SUMS: every other file, and nothing else, with its right sum.
set(others ${present})
list(REMOVE_ITEM others SHA256SUMS)
if(EXISTS "${dist}/SHA256SUMS")
    file(STRINGS "${dist}/SHA256SUMS" sums)
    set(listed)
    foreach(line IN LISTS sums)
        if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
            fail("SHA256SUMS: not a sum: ${line}")
            continue()
        endif()
        list(APPEND listed "${CMAKE_MATCH_2}")
        set(sum ${CMAKE_MATCH_1})
        if(EXISTS "${dist}/${CMAKE_MATCH_2}")
            file(SHA256 "${dist}/${CMAKE_MATCH_2}" actual)
            if(NOT actual STREQUAL sum)
                fail("SHA256SUMS: the sum of ${CMAKE_MATCH_2} is wrong")
            endif()
        endif()
    endforeach()
    differ("SHA256SUMS, beside every other file of dist/" "${listed}" "${others}")
endif()

# The bill of materials: a package for each other file, with its sum; for each archive, the
# packages it contains.
set(sbom "${dist}/reports-${version}.spdx.json")
if(EXISTS "${sbom}")
    file(READ "${sbom}" json)
    string(JSON spdx ERROR_VARIABLE error GET "${json}" spdxVersion)
    if(error OR NOT spdx STREQUAL "SPDX-2.3")
        fail("${sbom} is not an SPDX 2.3 document: ${error}")
    else()
        string(JSON count LENGTH "${json}" packages)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            string(JSON id GET "${json}" packages ${i} SPDXID)
            string(JSON name GET "${json}" packages ${i} name)
            set(name_of_${id} "${name}")
            string(JSON sum ERROR_VARIABLE error GET "${json}" packages ${i} checksums 0 checksumValue)
            if(NOT error)
                set(sbom_sum_${name} ${sum})
            endif()
        endforeach()
        string(JSON count LENGTH "${json}" relationships)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            string(JSON type GET "${json}" relationships ${i} relationshipType)
            string(JSON from GET "${json}" relationships ${i} spdxElementId)
            string(JSON to GET "${json}" relationships ${i} relatedSpdxElement)
            if(type STREQUAL "CONTAINS")
                list(APPEND contains_${name_of_${from}} "${name_of_${to}}")
            endif()
        endforeach()
    endif()
    list(REMOVE_ITEM others reports-${version}.spdx.json)
    foreach(file IN LISTS others)
        file(SHA256 "${dist}/${file}" actual)
        if(NOT sbom_sum_${file} STREQUAL actual)
            fail("the bill of materials names ${file} without its sum")
        endif()
    endforeach()
endif()

# Checks an archive: one top folder, named as the file; exactly <members> besides the folders
# ("*": any); in a .tar.gz, every mode 644, or 755 for a folder or a file that <programs>
# matches, owner 0, and every time SOURCE_DATE_EPOCH. A zip holds files only, whose times
# are local, to two seconds, and which have no owner.
function(check_archive archive top members programs)
    get_filename_component(file "${archive}" NAME)
    if(archive MATCHES "[.]tar[.]gz$")
        execute_process(COMMAND tar --list --verbose --numeric-owner --full-time --gzip
                --file "${archive}" OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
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
                list(APPEND problems "${path}: ${type}${mode} ${owner} ${time}, not ${type}${wanted} 0/0 ${stamp}")
            endif()
        endif()
    endforeach()
    list(SORT files)
    foreach(problem IN LISTS problems)
        fail("${file}: ${problem}")
    endforeach()
    if(NOT members STREQUAL "*")
        differ("${file}, beside what it must hold" "${files}" "${members}")
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

# Unpacks an archive into <dir>.
function(unpack archive dir)
    file(MAKE_DIRECTORY "${dir}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${archive}" WORKING_DIRECTORY "${dir}"
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The case table, for every shipped program, as one ctest run of a test file of its own.
include(${root}/tests/cases.cmake)
reports_czech_locale(czech_locale)
set(tests "")
# as_arguments(<variable> <argument>...) sets <variable> to the arguments as the test file
# takes them, each as it stands.
function(as_arguments var)
    set(arguments "")
    foreach(argument IN LISTS ARGN)
        string(APPEND arguments " [==[${argument}]==]")
    endforeach()
    set(${var} "${arguments}" PARENT_SCOPE)
endfunction()
# add_cases(<platform> <folder of programs> <suffix> <windows> <wait> <emulator>...): each case
# requires the fixture <platform>, which a first run of the emulator may set up. A Linux
# platform's programs are proven to run with RELRO in effect too.
function(add_cases platform dir suffix windows wait)
    as_arguments(emulator ${ARGN})
    foreach(program IN LISTS programs)
        set(name ${platform}.${program})
        set(file "${dir}/${program}${suffix}")
        if(NOT EXISTS "${file}")
            fail("${platform}: no program ${program}${suffix}")
            continue()
        endif()
        foreach(case IN LISTS REPORTS_CASES)
            string(APPEND tests "add_test(${name}.${case} \"${CMAKE_COMMAND}\" -D NAME=${program} "
                "-D CASE=${case} -D CRLF=${windows} -D WINE=${windows} -D WAIT=${wait} "
                "\"-DLOCALE=${czech_locale}\" \"-DWORK=${scratch}/${name}.${case}\" "
                "-P \"${root}/tests/run-case.cmake\" -- ${emulator} \"${file}\")\n"
                "set_tests_properties(${name}.${case} PROPERTIES SKIP_REGULAR_EXPRESSION "
                "\"(^|\\n)skipped: \" FIXTURES_REQUIRED ${platform})\n")
        endforeach()
        if(NOT windows)
            string(APPEND tests "add_test(${name}.relro \"${CMAKE_COMMAND}\" -D READELF=readelf "
                "\"-DPROGRAM=${file}\" \"-DEMULATOR=${ARGN}\" \"-DWORK=${scratch}/${name}.relro\" "
                "-P \"${root}/tests/check-relro.cmake\")\n")
        endif()
    endforeach()
    set(tests "${tests}" PARENT_SCOPE)
    set(failures ${failures} PARENT_SCOPE)
endfunction()

# Each Linux archive: its files, and its programs for its machine, static and hardened.
reports_linux_machine_names(machines)
reports_release_members(linux_members "${root}" linux)
foreach(machine IN LISTS machines)
    reports_linux_machine(${machine} m)
    set(top reports-${version}-linux-${machine})
    set(archive "${dist}/${top}.tar.gz")
    if(NOT EXISTS "${archive}")
        continue()
    endif()
    list(TRANSFORM contains_${top}.tar.gz PREPEND licenses/ OUTPUT_VARIABLE licences)
    set(members ${linux_members} ${licences})
    list(SORT members)
    check_archive("${archive}" ${top} "${members}" "^bin/")
    file(SIZE "${archive}" size)
    math(EXPR bound "${m_kib} * 1024")
    if(size GREATER bound)
        fail("${top}.tar.gz weighs ${size} bytes, more than its ${m_kib} KiB (cmake/machines.cmake)")
    endif()
    unpack("${archive}" "${scratch}/${machine}")
    set(bin "${scratch}/${machine}/${top}/bin")
    foreach(program IN LISTS programs)
        set(file "${bin}/${program}")
        if(NOT EXISTS "${file}")
            continue()
        endif()
        file(READ "${file}" header LIMIT 20 HEX)
        string(SUBSTRING "${header}" 8 2 class)
        string(SUBSTRING "${header}" 10 2 order)
        string(SUBSTRING "${header}" 36 4 number)
        if(order STREQUAL "01")
            string(REGEX REPLACE "^(..)(..)$" "\\2\\1" number "${number}")
        endif()
        math(EXPR number "0x${number}")
        string(REPLACE "01" "32" class "${class}")
        string(REPLACE "02" "64" class "${class}")
        string(REPLACE "01" "le" order "${order}")
        string(REPLACE "02" "be" order "${order}")
        if(NOT "${class}${order}-${number}" STREQUAL m_elf)
            fail("${top}: bin/${program} is a program for ${class}${order}-${number}, not for "
                "${machine} (${m_elf})")
        endif()
        execute_process(COMMAND ${m_triple}-readelf --wide --file-header --program-headers
                --dynamic "${file}" OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
        foreach(mark IN ITEMS "Type: +DYN" "\\(FLAGS_1\\)[^\n]* PIE" "\n +GNU_RELRO "
                "\\(FLAGS\\)[^\n]*BIND_NOW" "\n +GNU_STACK [^\n]* RW +0x")
            if(NOT elf MATCHES "${mark}")
                fail("${top}: bin/${program} lacks the mark ${mark}")
            endif()
        endforeach()
        if(elf MATCHES "program interpreter|\\(NEEDED\\)")
            fail("${top}: bin/${program} is not static: it needs a loader or a library")
        endif()
    endforeach()
    add_cases(${machine} "${bin}" "" OFF 6 qemu-${m_qemu})
endforeach()

# The Windows archive, under a Wine prefix of its own.
set(top reports-${version}-windows-x86_64)
set(archive "${dist}/${top}.zip")
if(EXISTS "${archive}")
    reports_release_members(members "${root}" windows)
    list(TRANSFORM contains_${top}.zip PREPEND licenses/ OUTPUT_VARIABLE licences)
    list(APPEND members ${licences})
    list(SORT members)
    check_archive("${archive}" ${top} "${members}" "")
    unpack("${archive}" "${scratch}/windows")
    set(REPORTS_WINEPREFIX "${scratch}/wine")
    include(${root}/cmake/toolchains/mingw-w64.cmake)
    list(GET programs 0 first)
    # A first run makes the Wine prefix and starts its server, so that no case waits for that
    # or sees what it prints; the last ends the server.
    as_arguments(setup ${REPORTS_EMULATOR_SETUP} "${scratch}/windows/${top}/${first}.exe")
    as_arguments(cleanup ${REPORTS_EMULATOR_CLEANUP})
    string(APPEND tests "add_test(wine${setup})\n"
        "set_tests_properties(wine PROPERTIES FIXTURES_SETUP windows)\n"
        "add_test(wine.cleanup${cleanup})\n"
        "set_tests_properties(wine.cleanup PROPERTIES FIXTURES_CLEANUP windows)\n")
    add_cases(windows "${scratch}/windows/${top}" .exe ON 6 ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()

# The packages: their files, their dependencies, and the .deb's programs natively.
reports_release_members(package_members "${root}" package)
if(EXISTS "${dist}/${deb}")
    execute_process(COMMAND dpkg-deb --contents "${dist}/${deb}" OUTPUT_VARIABLE listing
        COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\n-[^\n]* [.]/usr/[^\n]+" files "\n${listing}")
    list(TRANSFORM files REPLACE "^.* [.]/usr/" "")
    list(SORT files)
    differ("${deb}, beside what it must hold" "${files}" "${package_members}")
    execute_process(COMMAND dpkg-deb --field "${dist}/${deb}" Depends OUTPUT_VARIABLE depends
        COMMAND_ERROR_IS_FATAL ANY)
    if(NOT depends MATCHES "libc6")
        fail("${deb} names no dependency on the C library: Depends: ${depends}")
    endif()
    execute_process(COMMAND dpkg-deb --extract "${dist}/${deb}" "${scratch}/deb"
        COMMAND_ERROR_IS_FATAL ANY)
    add_cases(deb "${scratch}/deb/usr/bin" "" OFF 2)
endif()
if(EXISTS "${dist}/${rpm}")
    execute_process(COMMAND rpm --query --package --queryformat "[%{FILEMODES:perms} %{FILENAMES}\n]"
        "${dist}/${rpm}" OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "(^|\n)-[^\n]* /usr/[^\n]+" files "${listing}")
    list(TRANSFORM files REPLACE "^\n?.* /usr/" "")
    list(SORT files)
    differ("${rpm}, beside what it must hold" "${files}" "${package_members}")
    execute_process(COMMAND rpm --query --package --requires "${dist}/${rpm}"
        OUTPUT_VARIABLE requires COMMAND_ERROR_IS_FATAL ANY)
    if(NOT requires MATCHES "(^|\n)libc[.]so[.]6")
        fail("${rpm} names no dependency on the C library: ${requires}")
    endif()
endif()

# Every shipped program in every case, in parallel.
file(WRITE "${scratch}/CTestTestfile.cmake" "${tests}")
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ctest --test-dir "${scratch}" --parallel ${cores} --output-on-failure
    --no-tests=error RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    fail("a shipped program fails a case (above)")
endif()

# The source archive: the README's two lines pass in it, unpacked into a fresh folder.
set(top reports-${version})
set(archive "${dist}/${top}.tar.gz")
if(EXISTS "${archive}")
    execute_process(COMMAND tar --list --verbose --gzip --file "${archive}"
        OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "(^|\n)-rwx[^\n]* ${top}/[^\n]+" executables "${listing}")
    list(TRANSFORM executables REPLACE "^\n?.* ${top}/" "")
    list(JOIN executables "|" executables)
    check_archive("${archive}" ${top} "*" "^(${executables})$")
    unpack("${archive}" "${scratch}/source")
    set(source "${scratch}/source/${top}")
    set(lines)
    if(EXISTS "${source}/README.md")
        file(READ "${source}/README.md" text)
        if(text MATCHES "\n```sh\n([^\n]+)\n([^\n]+)\n```\n")
            set(lines "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
        endif()
    endif()
    if(NOT lines)
        fail("${top}.tar.gz: its README has no two lines to build and test with")
    endif()
    foreach(line IN LISTS lines)
        execute_process(COMMAND sh -c "${line}" WORKING_DIRECTORY "${source}"
            OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            string(LENGTH "${out}" length)
            math(EXPR from "${length} - 3000")
            if(from LESS 0)
                set(from 0)
            endif()
            string(SUBSTRING "${out}" ${from} -1 tail)
            fail("${top}.tar.gz: the README's line fails in the unpacked source (status "
                "${status}): ${line}\n${tail}")
            break()
        endif()
    endforeach()
endif()

file(REMOVE_RECURSE "${scratch}")
if(failures)
    list(LENGTH failures count)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "dist/ is not as the release makes it (${count} failures):\n  ${failures}")
endif()
message(STATUS "verified: dist/ holds the release as it must, and every shipped program passes "
    "every case")
