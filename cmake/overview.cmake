# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The overview page, reports(7), of each language: for the build (cmake/install.cmake), and
# for the release's verification, which holds the shipped pages to it.
#   reports_man_overview(<root> <language> <output> [<summaries-var>])
# writes <output> from <root>/man/<language>/reports.7.in ("." for English), which lists each
# program of REPORTS_PROGRAMS with the summary of its page's NAME section, so that a new
# program's own pages are all it needs; sets <summaries-var> to "<program>: <summary>" for
# each. Fails, naming the page, where a program has no page or its NAME section no summary.

function(reports_man_overview root language output)
    cmake_path(SET pages NORMALIZE "${root}/man/${language}/")
    set(REPORTS_MAN_PROGRAMS "")
    set(summaries)
    foreach(program IN LISTS REPORTS_PROGRAMS)
        set(page "${pages}${program}.1")
        file(RELATIVE_PATH shown "${root}" "${page}")
        if(NOT EXISTS "${page}")
            message(
                FATAL_ERROR
                    "${program} has no man page ${shown}: each program has one in "
                    "English, in man/, and in each language of REPORTS_MAN_LANGUAGES "
                    "(cmake/programs.cmake), in man/<language>/")
        endif()
        file(READ "${page}" text)
        if(NOT text MATCHES "\n[.]SH [^\n]+\n${program} \\\\- ([^\n]+)\n")
            message(FATAL_ERROR "${shown}: its first section is not \"${program} \\- summary\"")
        endif()
        string(APPEND REPORTS_MAN_PROGRAMS ".TP\n.BR ${program} (1)\n${CMAKE_MATCH_1}\n")
        list(APPEND summaries "${program}: ${CMAKE_MATCH_1}")
    endforeach()
    string(REGEX REPLACE "\n$" "" REPORTS_MAN_PROGRAMS "${REPORTS_MAN_PROGRAMS}")
    configure_file("${pages}reports.7.in" "${output}" @ONLY)
    if(ARGC GREATER 3)
        set(${ARGV3} "${summaries}" PARENT_SCOPE)
    endif()
endfunction()
