# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The documents' checks, in two parts:
#   cmake -D ROOT=<source dir> -D PART=programs|data -P check-documents.cmake
# programs (the test programs.complete) fails unless every program has all that the others
# have, naming what it lacks: its line in cmake/programs.cmake, its expected report, its man
# page in each language, its section of README.md ("### <program>") with its report, byte for
# byte as tests/expected/<program>, in the section's first code block, its picture there and
# in pictures/, and a line of CHANGELOG.md that names it; and unless the README's sections of
# programs are the programs' own.
# data (the test documents.current) fails unless the README shows what the data files say:
# the set-up lines of tools/setup.txt and tools/packages.txt as tools/setup.cmake makes them
# (and CONTRIBUTING.md its line of the checkers), a Download row for each machine of
# cmake/machines.txt with what uname -m prints there, the oldest Linux of cmake/kernels.txt,
# every licence of the SPDX list that cmake/components.txt gives what is linked into the
# programs and the machines that tools/release/carried.txt says take more in its Licence
# section, exactly the statuses that the case table expects in its Exit status section, and
# the version of cmake/version.cmake wherever it names one; unless docs/platforms.md has a
# row of its CPU table and of its kernel table for each machine, naming its models and
# exactly its required kernels; unless docs/release.md names the weight that an archive may
# have beside its programs, REPORTS_ARCHIVE_KIB; and unless every man page carries the date of that version's
# release in CHANGELOG.md.

cmake_minimum_required(VERSION 3.25)
include(${ROOT}/cmake/programs.cmake)
include(${ROOT}/cmake/version.cmake)
include(${ROOT}/cmake/changelog.cmake)
include(${ROOT}/tools/setup.cmake)
include(${ROOT}/cmake/kernels.cmake)
include(${ROOT}/tests/add-cases.cmake)
set(PROGRAMS ${REPORTS_PROGRAMS})

file(READ "${ROOT}/README.md" readme)
file(READ "${ROOT}/CHANGELOG.md" changelog)
file(GLOB translations LIST_DIRECTORIES true RELATIVE "${ROOT}/man" "${ROOT}/man/*")
list(FILTER translations INCLUDE REGEX "^[a-z][a-z]$")

set(missing) # what a program needs
set(stale) # what the documents do not show as the data files say it
# A folder with a main.cpp is a program's, which has its line.
file(GLOB sources RELATIVE "${ROOT}" "${ROOT}/*/main.cpp")
foreach(source IN LISTS sources)
    string(REGEX REPLACE "/main[.]cpp$" "" name "${source}")
    if(NOT name IN_LIST PROGRAMS)
        list(APPEND missing "${name}: its line in REPORTS_PROGRAMS, cmake/programs.cmake, for "
             "${source}")
    endif()
endforeach()
foreach(program IN LISTS PROGRAMS)
    foreach(file IN ITEMS tests/expected/${program} man/${program}.1 pictures/${program}.gp
                          pictures/${program}.svg)
        if(NOT EXISTS "${ROOT}/${file}")
            list(APPEND missing "${program}: ${file}")
        endif()
    endforeach()
    foreach(language IN LISTS translations)
        if(NOT EXISTS "${ROOT}/man/${language}/${program}.1")
            list(APPEND missing "${program}: man/${language}/${program}.1")
        endif()
    endforeach()

    if(NOT readme MATCHES "\n### ${program}\n(.*)$")
        list(APPEND missing "${program}: a section \"### ${program}\" in README.md")
    else()
        string(REGEX REPLACE "\n##.*$" "" section "${CMAKE_MATCH_1}")
        if(NOT section MATCHES "\n```\n(.*)$")
            list(APPEND missing "${program}: its report in README.md, in a code block")
        else()
            string(FIND "${CMAKE_MATCH_1}" "\n```" end)
            string(SUBSTRING "${CMAKE_MATCH_1}" 0 ${end} shown)
            set(report "")
            if(EXISTS "${ROOT}/tests/expected/${program}")
                file(READ "${ROOT}/tests/expected/${program}" report)
                string(REGEX REPLACE "\n$" "" report "${report}")
            endif()
            if(EXISTS "${ROOT}/tests/expected/${program}" AND NOT shown STREQUAL report)
                list(APPEND missing "${program}: its report in README.md as it prints it, "
                     "not:\n${shown}\n")
            endif()
        endif()
        if(NOT section MATCHES "[(]pictures/${program}[.]svg[)]")
            list(APPEND missing "${program}: its picture, pictures/${program}.svg, in README.md")
        endif()
    endif()
    if(NOT changelog MATCHES "`${program}`")
        list(APPEND missing "${program}: a line of CHANGELOG.md that names `${program}`")
    endif()
endforeach()

# The sections of "## The programs", up to the next "## " heading.
string(FIND "${readme}" "\n## The programs\n" start)
if(start EQUAL -1)
    list(APPEND missing "README.md: its section \"## The programs\"")
    set(start 0)
endif()
string(SUBSTRING "${readme}" ${start} -1 programs_part)
string(SUBSTRING "${programs_part}" 1 -1 programs_part)
string(FIND "${programs_part}" "\n## " end)
string(SUBSTRING "${programs_part}" 0 ${end} programs_part)
string(REGEX MATCHALL "\n### [^\n]+" sections "${programs_part}")
foreach(section IN LISTS sections)
    string(REGEX REPLACE "^\n### " "" name "${section}")
    if(NOT name IN_LIST PROGRAMS)
        list(APPEND missing
             "README.md: \"### ${name}\" is no program's section: no program ${name}")
    endif()
endforeach()

# The data files' lines, each a whole line of the README.
string(REPLACE ";" "\\;" readme_text "${readme}")
string(REPLACE "\n" ";" readme_lines "${readme_text}")
reports_setup(setup)
foreach(line IN LISTS setup_lines)
    if(NOT line IN_LIST readme_lines)
        list(APPEND stale "README.md: the line, as tools/setup.txt, tools/packages.txt and the "
             "machine and kernel tables make it:\n    ${line}")
    endif()
endforeach()
# CONTRIBUTING.md's line of the checkers.
file(READ "${ROOT}/CONTRIBUTING.md" contributing)
string(REPLACE ";" "\\;" contributing "${contributing}")
string(REPLACE "\n" ";" contributing "${contributing}")
if(NOT "sudo apt install ${setup_packages_check}" IN_LIST contributing)
    list(APPEND stale "CONTRIBUTING.md: the checkers' line, as tools/packages.txt makes it:\n"
         "    sudo apt install ${setup_packages_check}")
endif()
reports_linux_machine_names(machines)
foreach(machine IN LISTS machines)
    reports_linux_machine(${machine} m)
    if(NOT readme MATCHES
       "\n[|] `reports-V-linux-${machine}[.]tar[.]gz` [|][^\n]* [|] `${m_uname}` [|]\n")
        list(APPEND stale "README.md: a Download row for reports-V-linux-${machine}.tar.gz, "
             "with `${m_uname}`, as uname -m prints it there (cmake/machines.txt)")
    endif()
    foreach(package IN ITEMS "reports_V-1_${m_arch}[.]deb" "reports-V-1[.]${m_rpm}[.]rpm")
        if(NOT readme MATCHES "\n[|] `${package}` [|][^\n]* [|] `${m_uname}` [|]\n")
            string(REPLACE "[.]" "." package "${package}")
            list(APPEND stale "README.md: a Download row for ${package}, with `${m_uname}`, as "
                 "uname -m prints it there (cmake/machines.txt)")
        endif()
    endforeach()
endforeach()
reports_windows_machine_names(windows)
foreach(machine IN LISTS windows)
    if(NOT readme MATCHES "\n[|] `reports-V-windows-${machine}[.]zip` [|]")
        list(APPEND stale "README.md: a Download row for reports-V-windows-${machine}.zip "
             "(cmake/windows.txt)")
    endif()
endforeach()
# docs/release.md names what an archive may weigh beside its programs as the build sets it.
file(READ "${ROOT}/docs/release.md" release_doc)
string(REGEX REPLACE "[ \n]+" " " release_doc "${release_doc}")
if(NOT release_doc MATCHES " ${REPORTS_ARCHIVE_KIB} KiB for the rest [(]`REPORTS_ARCHIVE_KIB`[)]")
    list(APPEND stale "docs/release.md: what an archive may weigh beside its programs, "
         "\"${REPORTS_ARCHIVE_KIB} KiB for the rest (`REPORTS_ARCHIVE_KIB`)\" "
         "(cmake/machines.cmake)")
endif()
# docs/platforms.md: a row of its CPU table for each machine, which names the model that the
# tests run on and the older one on which the programs must fail, where qemu-user has them;
# and a row of its kernel table, its required kernels in the table's order.
file(READ "${ROOT}/docs/platforms.md" platforms)
string(REPLACE ";" "\\;" platforms_text "${platforms}")
string(REPLACE "\n" ";" platforms_lines "${platforms_text}")
reports_kernels(kernels)
set(oldest_versions)
foreach(machine IN LISTS machines)
    reports_linux_machine(${machine} m)
    foreach(model IN ITEMS "${m_cpu}" "${m_older}")
        string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" pattern "${model}")
        if(NOT model STREQUAL "-" AND NOT platforms MATCHES
                                      "\n[|] ${machine} [|][^\n]*`${pattern}`")
            list(APPEND stale "docs/platforms.md: the CPU table's row of ${machine} names the "
                 "model `${model}` (cmake/machines.txt)")
        endif()
    endforeach()
    set(entries)
    set(oldest "")
    foreach(line IN LISTS kernels)
        reports_kernel("${line}" k)
        if(k_machine STREQUAL machine AND k_need STREQUAL "required")
            reports_kernel_entry(entry k)
            list(APPEND entries "${entry}")
            if(oldest STREQUAL "" OR k_linux VERSION_LESS oldest)
                set(oldest ${k_linux})
            endif()
        endif()
    endforeach()
    list(JOIN entries ", " entries)
    set(row "| ${machine} | ${entries} |")
    if(NOT entries)
        list(APPEND stale "cmake/kernels.txt: a required kernel of ${machine}, on which the "
             "release boots its programs")
    elseif(NOT row IN_LIST platforms_lines)
        list(APPEND stale "docs/platforms.md: the kernel table's row of ${machine}, as "
             "cmake/kernels.txt makes it:\n    ${row}")
    endif()
    list(APPEND oldest_versions ${oldest})
    list(APPEND oldest_of_${oldest} ${machine})
endforeach()
# The README names the oldest Linux proven: that of most machines, and the others'.
list(REMOVE_DUPLICATES oldest_versions)
list(SORT oldest_versions COMPARE NATURAL)
set(most "")
set(most_count 0)
foreach(version IN LISTS oldest_versions)
    list(LENGTH oldest_of_${version} count)
    if(count GREATER most_count)
        set(most ${version})
        set(most_count ${count})
    endif()
endforeach()
set(others)
foreach(version IN LISTS oldest_versions)
    if(NOT version STREQUAL most)
        # "a", "a and b", "a, b and c"
        set(names ${oldest_of_${version}})
        list(POP_BACK names last)
        list(JOIN names ", " names)
        if(NOT names STREQUAL "")
            string(APPEND names " and ")
        endif()
        list(APPEND others "${version} on ${names}${last}")
    endif()
endforeach()
list(JOIN others ", " others)
set(claim "with Linux ${most} or newer")
if(others)
    string(APPEND claim " (${others})")
endif()
string(REGEX REPLACE "[ \n]+" " " readme_prose "${readme}")
string(FIND "${readme_prose}" "${claim}" at)
if(at EQUAL -1)
    list(APPEND stale "README.md: the oldest Linux of the kernel table, \"${claim}\"")
endif()
# The licences of what is linked, but those that the SPDX list lacks, each in backticks.
string(REGEX MATCH "\n## Licence\n.*" licence_section "${readme}")
# The table's lines as a list, without the brackets of its patterns, which a CMake list would
# take for the bounds of an element, and its semicolons, which it would take for separators.
file(READ "${ROOT}/cmake/components.txt" linked)
string(REGEX REPLACE "[][;]" "" linked "${linked}")
string(REPLACE "\n" ";" linked "${linked}")
list(FILTER linked INCLUDE REGEX "^linked ")
list(TRANSFORM linked REPLACE "^linked [^ ]+ [^ ]+ (.*)$" "\\1")
string(REGEX MATCHALL "[A-Za-z][A-Za-z0-9.+-]+" terms "${linked}")
list(REMOVE_DUPLICATES terms)
list(FILTER terms EXCLUDE REGEX "^(AND|OR|WITH|NOASSERTION|LicenseRef-.*)$")
foreach(term IN LISTS terms)
    string(FIND "${licence_section}" "`${term}`" at)
    if(at EQUAL -1)
        list(APPEND stale "README.md: its Licence section names `${term}`, a licence of what "
             "cmake/components.txt says is linked into the programs")
    endif()
endforeach()
# The machines whose programs take more than every Linux archive's (tools/release/carried.txt),
# each of which the Licence section names, in "on <machine> [and <machine>] also ...".
reports_table("${ROOT}/tools/release/carried.txt" carried)
set(more)
foreach(row IN LISTS carried)
    reports_table_row(tools/release/carried.txt "${carried_COLUMNS}" "${row}" c)
    foreach(machine IN LISTS machines)
        reports_linux_machine(${machine} m)
        if(m_arch STREQUAL c_file)
            list(APPEND more ${machine})
        endif()
    endforeach()
endforeach()
string(REGEX REPLACE "[ \n]+" " " licence_prose "${licence_section}")
string(REGEX MATCHALL " on [a-z0-9_]+( and [a-z0-9_]+)* also " phrases "${licence_prose}")
set(named)
foreach(phrase IN LISTS phrases)
    string(REGEX REPLACE "^ on (.*) also $" "\\1" phrase "${phrase}")
    string(REPLACE " and " ";" phrase "${phrase}")
    list(APPEND named ${phrase})
endforeach()
list(SORT more)
list(SORT named)
if(NOT more STREQUAL named)
    list(JOIN more ", " more)
    list(JOIN named ", " named)
    list(APPEND stale "README.md: its Licence section names as taking more, \"on MACHINE also "
         "...\", [${named}], and tools/release/carried.txt [${more}]")
endif()
# The README's Exit status section gives exactly the statuses that the case table expects, as
# the man pages' EXIT STATUS does (the "128 plus" of a signal and "man 7" aside).
reports_case_statuses(statuses)
string(REGEX MATCH "\n## Exit status\n[^#]*" exit_section "${readme}")
string(REGEX REPLACE "128 plus|man 7 " "" exit_section "${exit_section}")
string(REGEX MATCHALL "[0-9]+" given "${exit_section}")
list(REMOVE_DUPLICATES given)
list(SORT given COMPARE NATURAL)
if(NOT given STREQUAL statuses)
    list(JOIN given ", " given)
    list(JOIN statuses ", " statuses)
    list(APPEND stale "README.md: its Exit status section gives the statuses [${given}], and the "
         "case table expects [${statuses}]")
endif()
# Every release file that it names is one of its Download table, at this version (the release's
# verification holds the table to the files that the release makes).
string(REGEX MATCH "\n## Download\n.*" download "${readme}")
string(REGEX MATCHALL "\n[|] `[^`]+` [|]" release_files "${download}")
list(TRANSFORM release_files REPLACE "^\n[|] `([^`]+)` [|]$" "\\1")
list(TRANSFORM release_files REPLACE "V" "${REPORTS_VERSION}")
string(REGEX MATCHALL "reports[-_][0-9][^ `)|/]*[.](deb|rpm|tar[.]gz|zip|spdx[.]json)" files
             "${readme}")
foreach(file IN LISTS files)
    if(NOT file IN_LIST release_files)
        list(APPEND stale "README.md: ${file}, which the release does not make: [${release_files}]")
    endif()
endforeach()
string(REGEX MATCHALL "reports[-_][0-9]+[.][0-9]+[.][0-9]+" named "${readme}")
list(REMOVE_DUPLICATES named)
list(FILTER named EXCLUDE REGEX "^reports[-_]${REPORTS_VERSION}$")
if(named OR NOT readme MATCHES "V is the version, ${REPORTS_VERSION} now")
    list(APPEND stale "README.md: the version ${REPORTS_VERSION} of cmake/version.cmake, in "
         "\"V is the version, ${REPORTS_VERSION} now\" and in every file name, not [${named}]")
endif()

# Every man page is dated as the version's release.
reports_changelog_date("${ROOT}/CHANGELOG.md" ${REPORTS_VERSION} date)
file(GLOB_RECURSE pages RELATIVE "${ROOT}" "${ROOT}/man/*.1" "${ROOT}/man/*.7.in")
foreach(page IN LISTS pages)
    file(STRINGS "${ROOT}/${page}" heading REGEX "^[.]TH ")
    if(NOT heading MATCHES "^[.]TH [^ ]+ [0-9] ${date} ")
        list(APPEND stale "${page}: the date of ${REPORTS_VERSION}'s release in CHANGELOG.md, "
             "${date}, in its .TH line: ${heading}")
    endif()
endforeach()

if(PART STREQUAL "programs" AND missing)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "What a program needs is missing:\n  ${missing}")
elseif(PART STREQUAL "data" AND stale)
    list(JOIN stale "\n  " stale)
    message(FATAL_ERROR "The documents do not show what the data files say:\n  ${stale}")
elseif(NOT PART MATCHES "^(programs|data)$")
    message(FATAL_ERROR "usage: cmake -D ROOT=<source dir> -D PART=programs|data -P "
                        "check-documents.cmake")
endif()
