# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Fails unless every program has all that the others have, naming what it lacks: its expected
# report, its man page in each language, its section of README.md ("### <program>") with its
# report, byte for byte as tests/expected/<program>, in the section's first code block, its
# picture there and in pictures/, and a line of CHANGELOG.md that names it; and unless the
# README's sections of programs are the programs' own.
#   cmake -D "PROGRAMS=<programs>" -D ROOT=<source dir> -P check-documents.cmake

cmake_minimum_required(VERSION 3.25)

file(READ "${ROOT}/README.md" readme)
file(READ "${ROOT}/CHANGELOG.md" changelog)
file(GLOB translations LIST_DIRECTORIES true RELATIVE "${ROOT}/man" "${ROOT}/man/*")
list(FILTER translations INCLUDE REGEX "^[a-z][a-z]$")

set(missing)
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
            file(READ "${ROOT}/tests/expected/${program}" report)
            string(REGEX REPLACE "\n$" "" report "${report}")
            if(NOT shown STREQUAL report)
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
        list(APPEND missing "README.md: \"### ${name}\" is no program's section: no program ${name}")
    endif()
endforeach()

if(missing)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "What a program needs is missing:\n  ${missing}")
endif()
