# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The documents' checks, in two parts:
#   cmake -D ROOT=<source dir> -D PART=programs|data
#         [-D PLANT_FILE=<file> -D PLANT_FROM=<text> -D PLANT_TO=<text> -D WORK=<dir>]
#         -P check-documents.cmake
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
# exactly its required kernels; unless docs/release.md and CONTRIBUTING.md name the weight
# that an archive may have beside its programs, REPORTS_ARCHIVE_KIB; unless docs/benchmark.md
# shows exactly the budgets of bench/budgets.txt; unless every number of a program's README
# section, picture's description and man pages' DESCRIPTION stands in a claim made of the
# numbers of its report (below); and unless every man page carries the date of that
# version's release in CHANGELOG.md.
# PLANT_FILE: the check reads, for that file of ROOT, a copy in WORK in which PLANT_TO replaces
# what the regular expression PLANT_FROM matches, as the tests documents.current.<name> plant
# a stale number to keep each rule failing.

cmake_minimum_required(VERSION 3.25)
include(${ROOT}/cmake/programs.cmake)
include(${ROOT}/cmake/version.cmake)
include(${ROOT}/cmake/changelog.cmake)
include(${ROOT}/tools/setup.cmake)
include(${ROOT}/cmake/kernels.cmake)
include(${ROOT}/tests/add-cases.cmake)
set(PROGRAMS ${REPORTS_PROGRAMS})

# The path of a file of the source as the check reads it: <file> of ROOT, or, where PLANT_FILE
# names it, a copy in WORK in which PLANT_TO replaces each match of the regular expression
# PLANT_FROM, a stale number that a test plants to keep a rule failing.
function(reports_document var file)
    set(path "${ROOT}/${file}")
    if(file STREQUAL "${PLANT_FILE}")
        file(READ "${path}" text)
        if(NOT text MATCHES "${PLANT_FROM}")
            message(FATAL_ERROR "${file} has nothing that matches ${PLANT_FROM} to plant in")
        endif()
        string(REGEX REPLACE "${PLANT_FROM}" "${PLANT_TO}" text "${text}")
        set(path "${WORK}/${file}")
        file(WRITE "${path}" "${text}")
    endif()
    set(${var} "${path}" PARENT_SCOPE)
endfunction()

reports_document(readme_file README.md)
file(READ "${readme_file}" readme)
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
reports_document(contributing_file CONTRIBUTING.md)
file(READ "${contributing_file}" contributing_text)
string(REPLACE ";" "\\;" contributing "${contributing_text}")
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
string(REGEX REPLACE "[ \n]+" " " contributing_prose "${contributing_text}")
string(FIND "${contributing_prose}" "the programs' bounds and ${REPORTS_ARCHIVE_KIB} KiB more" at)
if(at EQUAL -1)
    string(
        CONCAT message "CONTRIBUTING.md: what an archive may weigh beside its programs, "
               "\"the programs' bounds and ${REPORTS_ARCHIVE_KIB} KiB more\" (REPORTS_ARCHIVE_KIB, "
               "cmake/machines.cmake)")
    list(APPEND stale "${message}")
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

# docs/benchmark.md shows every budget of bench/budgets.txt, and no other. A code block with
# columns "<=" is a table of the linkage that the paragraph before it names, as tools/bench.sh
# prints it: the k-th column "<=" of a program's row holds its k-th budget of that linkage,
# in the order of bench/budgets.txt's columns. And each "over M" of a sentence or of a line of
# a code block, a count over a budget, is over a budget M of the program that it names (of any,
# where it names none). bench/budgets.txt's first line but the comments names its columns, as
# tools/bench.sh reads it.
reports_document(budgets_file bench/budgets.txt)
file(STRINGS "${budgets_file}" budgets REGEX "^[^#]*[^# ]")
list(POP_FRONT budgets budgets_columns)
string(REGEX MATCHALL "[^ ]+" budgets_columns "${budgets_columns}")
set(quantities ${budgets_columns})
list(REMOVE_ITEM quantities program linkage)
list(LENGTH quantities quantity_count)
list(JOIN quantities " " quantity_names)
set(linkages)
set(budgeted) # "<program> <linkage> <budget>...", a row each
foreach(row IN LISTS budgets)
    reports_table_row(bench/budgets.txt "${budgets_columns}" "${row}" b)
    list(APPEND linkages ${b_linkage})
    set(budget_row "${b_program} ${b_linkage}")
    foreach(quantity IN LISTS quantities)
        string(APPEND budget_row " ${b_${quantity}}")
        list(APPEND budgets_of_${b_program} ${b_${quantity}})
    endforeach()
    list(APPEND budgeted "${budget_row}")
endforeach()
list(REMOVE_DUPLICATES linkages)
list(JOIN linkages " or " linkage_names)
reports_document(benchmark_file docs/benchmark.md)
file(READ "${benchmark_file}" benchmark)
string(REGEX REPLACE "[][;]" "" benchmark "${benchmark}")
string(REGEX MATCHALL "\n\n([^\n]+\n)+\n```\n[^`]*```" tables "${benchmark}")
set(shown_budgets)
foreach(table IN LISTS tables)
    string(REGEX MATCH "^(.*)\n```\n([^\n]*)\n(.*)```$" table "${table}")
    set(paragraph "${CMAKE_MATCH_1}")
    set(header "${CMAKE_MATCH_2}")
    string(REPLACE "\n" ";" lines "${CMAKE_MATCH_3}")
    string(REGEX MATCHALL "[^ ]+" header "${header}")
    set(named)
    foreach(linkage IN LISTS linkages)
        string(FIND "${paragraph}" "${linkage}" at)
        if(NOT at EQUAL -1)
            list(APPEND named ${linkage})
        endif()
    endforeach()
    set(columns)
    set(index 0)
    foreach(column IN LISTS header)
        if(column STREQUAL "<=")
            list(APPEND columns ${index})
        endif()
        math(EXPR index "${index} + 1")
    endforeach()
    list(LENGTH columns count)
    list(LENGTH named named_count)
    string(REGEX REPLACE "[ \n]+" " " paragraph "${paragraph}")
    if(count EQUAL 0)
        continue() # a block of another kind
    elseif(NOT named_count EQUAL 1)
        string(CONCAT message "docs/benchmark.md: the paragraph before a table of budgets names "
                      "one linkage of bench/budgets.txt, ${linkage_names}:${paragraph}")
        list(APPEND stale "${message}")
        continue()
    elseif(NOT count EQUAL quantity_count)
        string(CONCAT message "docs/benchmark.md: its table of the ${named} budgets has ${count} "
                      "columns \"<=\", and bench/budgets.txt ${quantity_count}: ${quantity_names}")
        list(APPEND stale "${message}")
        continue()
    endif()
    # A row of a program has a cell for each of the header's, and a number under each "<=".
    list(LENGTH header width)
    foreach(line IN LISTS lines)
        string(REGEX MATCHALL "[^ ]+" cells "${line}")
        list(LENGTH cells cells_count)
        if(NOT cells_count EQUAL width)
            continue()
        endif()
        list(GET cells 0 shown_row)
        string(APPEND shown_row " ${named}")
        foreach(column IN LISTS columns)
            list(GET cells ${column} cell)
            string(APPEND shown_row " ${cell}")
        endforeach()
        if(shown_row MATCHES "^[^ ]+ [^ ]+( [0-9]+([.][0-9]+)?)+$")
            list(APPEND shown_budgets "${shown_row}")
        endif()
    endforeach()
endforeach()
set(unshown ${budgeted})
set(unbudgeted ${shown_budgets})
if(shown_budgets)
    list(REMOVE_ITEM unshown ${shown_budgets})
    list(REMOVE_ITEM unbudgeted ${budgeted})
endif()
foreach(row IN LISTS unshown)
    string(CONCAT message "docs/benchmark.md: a row of its results with the budgets of "
                  "bench/budgets.txt, program linkage ${quantity_names}: ${row}")
    list(APPEND stale "${message}")
endforeach()
foreach(row IN LISTS unbudgeted)
    string(CONCAT message "docs/benchmark.md: budgets that bench/budgets.txt does not give, "
                  "program linkage ${quantity_names}: ${row}")
    list(APPEND stale "${message}")
endforeach()
# Each line of a code block, and each sentence of the text, that tells of a budget, "over M".
string(REGEX MATCHALL "\n```\n[^`]*```" code "${benchmark}")
string(REPLACE "\n" ";" units "${code}")
string(REGEX REPLACE "\n```\n[^`]*```" "" text "${benchmark}")
string(REGEX REPLACE "\n\n+" ";" text "${text}")
string(REPLACE "\n" " " text "${text}")
string(REGEX REPLACE "([.:]) +" "\\1;" text "${text}")
list(APPEND units ${text})
list(FILTER units INCLUDE REGEX "over [0-9]")
set(programs)
foreach(row IN LISTS budgeted)
    string(REGEX MATCH "^[^ ]+" program "${row}")
    list(APPEND programs ${program})
endforeach()
list(REMOVE_DUPLICATES programs)
foreach(unit IN LISTS units)
    set(held)
    foreach(program IN LISTS programs)
        if(unit MATCHES "(^|[^a-z])${program}([^a-z]|$)")
            list(APPEND held ${budgets_of_${program}})
        endif()
    endforeach()
    if(NOT held) # naming none: a budget of any program
        foreach(program IN LISTS programs)
            list(APPEND held ${budgets_of_${program}})
        endforeach()
    endif()
    string(REGEX MATCHALL "over [0-9]+([.][0-9]+)?" overs "${unit}")
    foreach(over IN LISTS overs)
        string(REPLACE "over " "" budget "${over}")
        if(NOT budget IN_LIST held)
            list(REMOVE_DUPLICATES held)
            list(JOIN held " " held_names)
            string(
                CONCAT message "docs/benchmark.md: \"${over}\" is over no budget that "
                       "bench/budgets.txt gives the program that it names (${held_names}): ${unit}")
            list(APPEND stale "${message}")
        endif()
    endforeach()
endforeach()

# The worked numbers of each program's prose: its section of the README, the picture's
# description with it but not the report, and the DESCRIPTION of its man page in each
# language, not the report there either, which the man tests hold. Each number stands in a
# claim below, a phrase made from the numbers of the program's report, tests/expected/<program>,
# named as the line "# values: ..." of pictures/<program>.gp names them for the picture, and
# from what the program works out of them (reports_worked_<program>); and none stands outside
# a claim. So a report that changes fails each phrase that still shows its old numbers, and a
# number written anew fails until a claim holds it.

# reports_millionths(<var> <number>) sets <var> to the decimal <number> in millionths, an integer:
# the reports' "%f" shows six digits after the point.
function(reports_millionths var number)
    if(NOT number MATCHES "^(-?)([0-9]+)([.]([0-9]*))?$")
        message(FATAL_ERROR "not a decimal number: ${number}")
    endif()
    set(sign "${CMAKE_MATCH_1}")
    string(SUBSTRING "${CMAKE_MATCH_4}000000" 0 6 part)
    math(EXPR value "${sign}(${CMAKE_MATCH_2} * 1000000 + 1${part} - 1000000)")
    set(${var} ${value} PARENT_SCOPE)
endfunction()

# reports_shown(<var> <millionths> <minus> <mark>) sets <var> to the number as prose writes it:
# <minus> before a negative one, and after <mark> its digits but the trailing zeros.
function(reports_shown var value minus mark)
    set(sign "")
    if(value LESS 0)
        set(sign "${minus}")
        math(EXPR value "0 - ${value}")
    endif()
    math(EXPR whole "${value} / 1000000")
    math(EXPR part "${value} % 1000000 + 1000000")
    string(SUBSTRING "${part}" 1 6 part)
    string(REGEX REPLACE "0+$" "" part "${part}")
    set(text "${sign}${whole}")
    if(NOT part STREQUAL "")
        string(APPEND text "${mark}${part}")
    endif()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# What each program works out of the numbers of its report, in millionths: the names of the
# numbers that it adds go into <numbers>, of its lists of numbers into <lists>.
macro(reports_worked_credit)
    math(EXPR factor "1000000 + ${rate} / 100") # a year's growth, 1 + rate / 100
    math(EXPR interest "${repaid} - ${principal}")
    set(owed) # at the end of each year, from year 0
    set(amount ${principal})
    math(EXPR last "${years} / 1000000")
    foreach(year RANGE ${last})
        list(APPEND owed ${amount})
        math(EXPR amount "${amount} * ${factor} / 1000000")
    endforeach()
    list(APPEND numbers factor interest)
    list(APPEND lists owed)
endmacro()
macro(reports_worked_affine)
    math(EXPR minus_b "0 - ${b}")
    list(APPEND numbers minus_b)
endmacro()
macro(reports_worked_parabola)
    math(EXPR D "(${b} * ${b} - 4 * ${a} * ${c}) / 1000000") # the discriminant
    math(EXPR vertex_x "(0 - ${b}) * 1000000 / (2 * ${a})")
    math(EXPR vertex_y "(0 - ${D}) * 1000000 / (4 * ${a})")
    list(APPEND numbers D vertex_x vertex_y)
endmacro()

# The claims, by program and document: <program>_md, its section of the README; <program>_man,
# its man page in every language; <program>_man_<language>, its page in that one (en: man/).
# @name@ is a number as the document writes it (a decimal comma in Czech, "−" in the README
# and "\-" in a page); @name_term@ the same as a term after another, "+ 1" or "− 1";
# @name_coef@ a coefficient, nothing where it is 1; @name_sup@ a power, "³".
# A list of numbers reads "1000, 1200 and 1440".
set(credit_md
    "a loan of @principal@ ECU costs over @years@ years at @rate@ % a year"
    "@principal@ × @factor@@years_sup@ = @repaid@ ECU"
    "at the end of each year, 0 to @years@: @owed@ ECU"
    "the principal of @principal@ ECU and the interest above it, @interest@ ECU at the end")
set(credit_man [[@principal@ \(mu @factor@\(ha@years@ = @repaid@ ECU]])
set(credit_man_en
    [[a loan of @principal@ ECU costs over @years@ years at a yearly interest rate of @rate@\ %]]
    "interest, @interest@ ECU")
set(credit_man_cs [[půjčka @principal@ ECU na @years@ roky při roční úrokové sazbě @rate@\ %]]
                  "na úroky, @interest@ ECU")
set(affine_md "the linear equation @a@x + (@b@) = 0, x = @minus_b@ / @a@"
              "The line y = @a@x @b_term@, crossing zero at the marked root x = @root@")
set(affine_man [[\fIa\fPx\~+\~\fIb\fP\~=\~0]] [[x\~=\~\-\fIb\fP\~/\~\fIa\fP\~=\~@root@]])
set(affine_man_en [[\fIa\fP\~=\~@a@ and \fIb\fP\~=\~@b@]])
set(affine_man_cs [[\fIa\fP\~=\~@a@ a \fIb\fP\~=\~@b@]])
set(parabola_md
    "the quadratic equation @a_coef@x² + @b@x + @c@ = 0"
    "D = @b@² − 4·@a@·@c@ = @D@"
    "The parabola y = @a_coef@x² + @b@x + @c@, crossing zero at the marked roots x1 = @x1@ and x2 = @x2@, with its vertex at (@vertex_x@, @vertex_y@)"
)
set(parabola_man
    [[\fIa\fPx\(ha2\~+\~\fIb\fPx\~+\~\fIc\fP\~=\~0]]
    [[\fID\fP\~=\~\fIb\fP\(ha2\~\-\~4\fIac\fP\~=\~@D@]]
    [[x1 = (\-\fIb\fP + sqrt(\fID\fP)) / 2\fIa\fP = @x1@]]
    [[x2 = (\-\fIb\fP \- sqrt(\fID\fP)) / 2\fIa\fP = @x2@]])
set(parabola_man_en [[\fIa\fP\~=\~@a@, \fIb\fP\~=\~@b@ and \fIc\fP\~=\~@c@]])
set(parabola_man_cs [[\fIa\fP\~=\~@a@, \fIb\fP\~=\~@b@ a \fIc\fP\~=\~@c@]])
set(decimal_mark_cs ",") # and "." elsewhere

# reports_hold(<document> <text> <claims> <minus> <mark>) appends to <stale> each claim of the
# list <claims> that <text> lacks, the caller's numbers and lists (those that <numbers> and
# <lists> name) written with <minus> and <mark>, or else each number of <text> that no claim
# holds; <document> names the text in the messages.
function(reports_hold document text claims minus mark)
    set(superscripts ⁰ ¹ ² ³ ⁴ ⁵ ⁶ ⁷ ⁸ ⁹)
    foreach(name IN LISTS numbers)
        set(value ${${name}})
        reports_shown(${name} ${value} "${minus}" "${mark}")
        set(${name}_coef "${${name}}")
        if(value EQUAL 1000000)
            set(${name}_coef "")
        endif()
        set(${name}_term "+ ${${name}}")
        if(value LESS 0)
            math(EXPR magnitude "0 - ${value}")
            reports_shown(shown ${magnitude} "${minus}" "${mark}")
            set(${name}_term "${minus} ${shown}")
        endif()
        string(REGEX MATCHALL "[0-9]|[^0-9]+" characters "${${name}}")
        set(${name}_sup "")
        foreach(character IN LISTS characters)
            if(character MATCHES "^[0-9]$")
                list(GET superscripts ${character} character)
            endif()
            string(APPEND ${name}_sup "${character}")
        endforeach()
    endforeach()
    foreach(name IN LISTS lists)
        set(shown_list)
        foreach(value IN LISTS ${name})
            reports_shown(shown ${value} "${minus}" "${mark}")
            list(APPEND shown_list "${shown}")
        endforeach()
        list(POP_BACK shown_list last)
        list(JOIN shown_list ", " ${name})
        if(shown_list)
            string(APPEND ${name} " and ")
        endif()
        string(APPEND ${name} "${last}")
    endforeach()
    set(lacks OFF)
    foreach(claim IN LISTS claims)
        if(claim STREQUAL "")
            continue()
        endif()
        string(CONFIGURE "${claim}" claim @ONLY)
        string(FIND "${text}" "${claim}" at)
        if(at EQUAL -1)
            list(APPEND stale "${document}: \"${claim}\", as the report makes it")
            set(lacks ON)
        endif()
        string(REPLACE "${claim}" " " text "${text}")
    endforeach()
    if(lacks)
        set(stale "${stale}" PARENT_SCOPE)
        return() # whose old numbers would be named again below
    endif()
    # A word with a number, brackets aside, which a list would take for the bounds of an element.
    list(JOIN superscripts "|" superscript)
    string(REGEX MATCHALL "[^] [()]*([0-9]|${superscript})[^] [(),]*" unheld "${text}")
    foreach(word IN LISTS unheld)
        string(CONCAT message "${document}: the number in \"${word}\", which no claim of "
                      "tests/check-documents.cmake holds to the report")
        list(APPEND stale "${message}")
    endforeach()
    set(stale "${stale}" PARENT_SCOPE)
endfunction()

# reports_cut(<var> <text> <open> <close>) removes from <var>, <text>, every stretch from an
# <open> to the next <close>.
function(reports_cut var text open close)
    while(TRUE)
        string(FIND "${text}" "${open}" start)
        if(start EQUAL -1)
            break()
        endif()
        string(SUBSTRING "${text}" 0 ${start} before)
        math(EXPR after "${start} + 1")
        string(SUBSTRING "${text}" ${after} -1 rest)
        string(FIND "${rest}" "${close}" end)
        if(end EQUAL -1)
            set(rest "")
        else()
            string(LENGTH "${close}" length)
            math(EXPR end "${end} + ${length}")
            string(SUBSTRING "${rest}" ${end} -1 rest)
        endif()
        set(text "${before}\n${rest}")
    endwhile()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# reports_check_worked(<program>) holds the program's README section and man pages to its report.
function(reports_check_worked program)
    if(NOT EXISTS "${ROOT}/pictures/${program}.gp" OR NOT EXISTS
                                                      "${ROOT}/tests/expected/${program}")
        return() # which programs.complete tells
    endif()
    file(STRINGS "${ROOT}/pictures/${program}.gp" names REGEX "^# values: " LIMIT_COUNT 1)
    string(REGEX REPLACE "^# values: " "" names "${names}")
    string(REGEX MATCHALL "[^ ]+" names "${names}")
    reports_document(expected_file tests/expected/${program})
    file(READ "${expected_file}" report)
    # A number of the report, as pictures/draw.cmake reads them: after a space or a sign.
    string(REGEX MATCHALL "[^A-Za-z0-9^.]-?[0-9]+([.][0-9]+)?" found " ${report}")
    list(TRANSFORM found REPLACE "^[^0-9-]" "")
    set(numbers)
    set(lists)
    foreach(name number IN ZIP_LISTS names found)
        if(NOT name MATCHES "^(_|)$" AND NOT number STREQUAL "") # as pictures/draw.cmake tells
            reports_millionths(${name} ${number})
            list(APPEND numbers ${name})
        endif()
    endforeach()
    if(COMMAND reports_worked_${program})
        cmake_language(CALL reports_worked_${program})
    endif()

    # Its section of the README, without its report.
    if(readme MATCHES "\n### ${program}\n(.*)$")
        string(REGEX REPLACE "\n##.*$" "" section "${CMAKE_MATCH_1}")
        reports_cut(section "${section}" "\n```" "\n```")
        string(REGEX REPLACE "[ \n]+" " " section "${section}")
        reports_hold("README.md, ### ${program}" "${section}" "${${program}_md}" "−" ".")
    endif()
    # Its man pages' DESCRIPTION, the third section, after NAME and SYNOPSIS, without its
    # report and the requests.
    foreach(language IN ITEMS en ${translations})
        set(page man/${language}/${program}.1)
        if(language STREQUAL "en")
            set(page man/${program}.1)
        endif()
        if(NOT EXISTS "${ROOT}/${page}")
            continue() # which programs.complete tells
        endif()
        reports_document(page_file ${page})
        file(READ "${page_file}" text)
        string(REPLACE ";" "," text "${text}")
        string(REPLACE "\n.SH " ";" sections "${text}")
        list(LENGTH sections count)
        if(count LESS 4)
            list(APPEND stale "${page}: a third section, DESCRIPTION, after NAME and SYNOPSIS")
            continue()
        endif()
        list(GET sections 3 text)
        string(FIND "${text}" "\n" at) # after its heading
        string(SUBSTRING "${text}" ${at} -1 text)
        reports_cut(text "${text}" "\n.EX" "\n.EE")
        string(REGEX REPLACE "\n[.][^\n]*" " " text "${text}")
        string(REGEX REPLACE "[ \n]+" " " text "${text}")
        set(mark ".")
        if(DEFINED decimal_mark_${language})
            set(mark "${decimal_mark_${language}}")
        endif()
        reports_hold("${page}, DESCRIPTION" "${text}"
                     "${${program}_man};${${program}_man_${language}}" [[\-]] "${mark}")
    endforeach()
    set(stale "${stale}" PARENT_SCOPE)
endfunction()
foreach(program IN LISTS PROGRAMS)
    reports_check_worked(${program})
endforeach()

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
