# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# CHANGELOG.md (Keep a Changelog) in the forms that the packages carry:
#   reports_changelog(<CHANGELOG.md> VERSION <version> [SNAPSHOT <snapshot>] [REVISION <n>]
#             MAINTAINER <"Name <mail>"> DEBIAN <file> [RPM <file>])
# writes a Debian changelog and the text of an RPM %changelog, newest release first, a release
# being each section "## [VERSION] - YYYY-MM-DD"; the Unreleased section is left out, but for
# a snapshot of the tree, whose version <snapshot> it then is, <version>+snapshot.<YYYYMMDD>.
# <HHMMSS>, dated by its name (UTC), so that its packages need no more than their version.
# Each item becomes one entry that starts with the kind of its "### Kind" heading
# ("Added: ..."). With REVISION, each version of the Debian changelog has that Debian
# revision, <version>-<n>, as a source package's does. Fails unless the newest release is <version>, so that the packages never
# carry a changelog of another version.
#   reports_changelog_unreleased(<CHANGELOG.md> <var>)
# sets <var> to the number of items in its Unreleased section.
#   reports_changelog_date(<CHANGELOG.md> <version> <var>)
# sets <var> to the date of the release <version>, YYYY-MM-DD, or to nothing.

# The date YYYY-MM-DD (at midnight UTC), or @<seconds>, as <format> of date(1) writes it, in
# English: both forms name the day of the week, which date knows.
function(changelog_date date format var)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -d "${date}" "+${format}"
        OUTPUT_VARIABLE out
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status
        ERROR_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "CHANGELOG.md: date (GNU coreutils) cannot read the date ${date}")
    endif()
    set(${var} "${out}" PARENT_SCOPE)
endfunction()

# Wraps text to lines of at most 79 characters: the first after <first>, the rest after <rest>.
function(changelog_wrap text first rest var)
    string(REPLACE ";" "\\;" text "${text}") # a semicolon of the text is no list's
    string(REGEX REPLACE "[ \t\n]+" ";" words "${text}")
    set(out "${first}")
    set(line "${first}")
    set(fresh TRUE)
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(fresh)
            string(APPEND line "${word}")
            string(APPEND out "${word}")
            set(fresh FALSE)
        elseif(length GREATER 79)
            set(line "${rest}${word}")
            string(APPEND out "\n${line}")
        else()
            string(APPEND line " ${word}")
            string(APPEND out " ${word}")
        endif()
    endforeach()
    set(${var} "${out}" PARENT_SCOPE)
endfunction()

function(reports_changelog file)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "VERSION;SNAPSHOT;REVISION;MAINTAINER;DEBIAN;RPM" "")
    file(STRINGS "${file}" lines ENCODING UTF-8)

    set(debian "")
    set(rpm "")
    set(release "")
    set(newest_seen FALSE)
    set(item "")
    set(kind "")
    # Ends the item being read, if any, as an entry of both forms.
    macro(end_item)
        if(NOT item STREQUAL "")
            changelog_wrap("${kind}${item}" "  * " "    " text)
            string(APPEND debian_entry "${text}\n")
            changelog_wrap("${kind}${item}" "- " "  " text)
            string(APPEND rpm_entry "${text}\n")
            set(item "")
        endif()
    endmacro()
    macro(end_release)
        end_item()
        if(NOT release STREQUAL "")
            set(debian_version ${release})
            if(arg_REVISION)
                set(debian_version ${release}-${arg_REVISION})
            endif()
            string(APPEND debian "${PROJECT_NAME} (${debian_version}) unstable; urgency=medium\n\n"
                   "${debian_entry}\n -- ${arg_MAINTAINER}  ${date_debian}\n\n")
            string(APPEND rpm "* ${date_rpm} ${arg_MAINTAINER} - ${release}-1\n${rpm_entry}\n")
        endif()
        set(release "")
    endmacro()

    foreach(line IN LISTS lines)
        if(line MATCHES "^## ")
            end_release()
            if(line MATCHES
               "^## \\[([0-9A-Za-z.+~-]+)\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
                set(release ${CMAKE_MATCH_1})
                set(date ${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4})
                changelog_date(${date} "%a, %d %b %Y %T %z" date_debian)
                changelog_date(${date} "%a %b %d %Y" date_rpm)
                set(debian_entry "")
                set(rpm_entry "")
                set(kind "")
                if(NOT newest_seen AND NOT release STREQUAL arg_VERSION)
                    message(FATAL_ERROR "${file}: the newest release is ${release}, "
                                        "but the project's version is ${arg_VERSION}")
                endif()
                set(newest_seen TRUE)
            elseif(NOT line MATCHES "^## \\[Unreleased\\]$")
                message(FATAL_ERROR "${file}: not a release heading: ${line}")
            elseif(arg_SNAPSHOT)
                set(release ${arg_SNAPSHOT})
                set(digit "[0-9]")
                set(two "(${digit}${digit})")
                if(NOT release MATCHES
                   "[+]snapshot[.](${digit}${digit}${two}${two}${two})[.]${two}${two}${two}$")
                    message(FATAL_ERROR "${file}: the snapshot ${release} is not named "
                                        "<version>+snapshot.<YYYYMMDD>.<HHMMSS>")
                endif()
                set(time "${CMAKE_MATCH_1} ${CMAKE_MATCH_5}:${CMAKE_MATCH_6}:${CMAKE_MATCH_7}")
                changelog_date("${time}" "%a, %d %b %Y %T %z" date_debian)
                changelog_date("${time}" "%a %b %d %Y" date_rpm)
                set(debian_entry "")
                set(rpm_entry "")
                set(kind "")
            endif()
        elseif(release STREQUAL "" OR line MATCHES "^\\[[^]]+\\]: ")
            # the title and what stands before the first release, and the links of the footer
        elseif(line MATCHES "^### (.+)$")
            end_item()
            set(kind "${CMAKE_MATCH_1}: ")
        elseif(line MATCHES "^- (.+)$")
            end_item()
            set(item "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^  +(.+)$" AND NOT item STREQUAL "")
            string(APPEND item " ${CMAKE_MATCH_1}")
        elseif(NOT line STREQUAL "")
            message(FATAL_ERROR "${file}: a release holds only headings and items: ${line}")
        endif()
    endforeach()
    end_release()

    if(debian STREQUAL "")
        message(FATAL_ERROR "${file} has no release")
    endif()
    string(REGEX REPLACE "\n\n$" "\n" debian "${debian}")
    string(REGEX REPLACE "\n\n$" "\n" rpm "${rpm}")
    file(WRITE "${arg_DEBIAN}" "${debian}")
    if(arg_RPM)
        file(WRITE "${arg_RPM}" "${rpm}")
    endif()
endfunction()

function(reports_changelog_unreleased file var)
    file(STRINGS "${file}" lines ENCODING UTF-8)
    set(inside FALSE)
    set(count 0)
    foreach(line IN LISTS lines)
        if(line MATCHES "^## ")
            set(inside FALSE)
            if(line STREQUAL "## [Unreleased]")
                set(inside TRUE)
            endif()
        elseif(inside AND line MATCHES "^- ")
            math(EXPR count "${count} + 1")
        endif()
    endforeach()
    set(${var} ${count} PARENT_SCOPE)
endfunction()

function(reports_changelog_date file version var)
    file(STRINGS "${file}" heading REGEX "^## \\[${version}\\] - " ENCODING UTF-8)
    string(REGEX REPLACE "^## \\[[^]]+\\] - " "" date "${heading}")
    set(${var} "${date}" PARENT_SCOPE)
endfunction()
