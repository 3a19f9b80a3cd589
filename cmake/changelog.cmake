# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# CHANGELOG.md (Keep a Changelog), read as the packages' changelogs need it:
#   reports_changelog(<CHANGELOG.md> VERSION <version> [SNAPSHOT <snapshot>] REVISION <n>
#             MAINTAINER <"Name <mail>"> DEBIAN <file> RPM <file>)
# writes the packaging's own changelogs, which tell of the packaging, not of the programs (the
# packages carry CHANGELOG.md itself, as the upstream changelog): a Debian changelog and the
# text of an RPM %changelog, newest first, with an entry for each release, each section
# "## [VERSION] - YYYY-MM-DD", of <VERSION>-<n> and dated so: the oldest the packaging's first,
# "Initial release.", each later one a new upstream release. For a snapshot of the tree, whose
# version <snapshot> then is, <version>+snapshot.<YYYYMMDD>.<HHMMSS>, the Unreleased section
# is an entry too, a new upstream snapshot, dated by its name (UTC), so that its packages need
# no more than their version. It fails on anything but headings and items, and unless the
# newest release is <version>, so that the packages never carry a changelog of another
# version.
#   reports_changelog_unreleased(<CHANGELOG.md> <var>)
# sets <var> to the number of items in its Unreleased section.
#   reports_changelog_date(<CHANGELOG.md> <version> <var>)
# sets <var> to the date of the release <version>, YYYY-MM-DD, or to nothing.
#   reports_rpm_version(<version> <var>)
# sets <var> to <version> as rpm writes it: a snapshot's as <version>^<YYYYMMDD>.<HHMMSS>.

# The version <version> as rpm writes it: a snapshot, <version>+snapshot.<YYYYMMDD>.<HHMMSS>, as
# <version>^<YYYYMMDD>.<HHMMSS>, which sorts after <version> and before any later one, as
# Fedora writes a snapshot.
function(reports_rpm_version version var)
    string(REPLACE "+snapshot." "^" rpm_version "${version}")
    set(${var} "${rpm_version}" PARENT_SCOPE)
endfunction()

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

function(reports_changelog file)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "VERSION;SNAPSHOT;REVISION;MAINTAINER;DEBIAN;RPM" "")
    file(STRINGS "${file}" lines ENCODING UTF-8)

    # The entries, newest first: each one's version, its dates in either form, and its text.
    set(versions)
    set(release "")
    set(item FALSE)
    set(newest_seen FALSE)
    set(snapshot_seen FALSE)
    macro(add_entry text)
        list(APPEND versions ${release})
        set(debian_date_${release} "${date_debian}")
        set(rpm_date_${release} "${date_rpm}")
        set(text_${release} "${text}")
    endmacro()

    foreach(line IN LISTS lines)
        if(line MATCHES "^## ")
            set(release "")
            set(item FALSE)
            if(line MATCHES
               "^## \\[([0-9A-Za-z.+~-]+)\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
                set(release ${CMAKE_MATCH_1})
                set(date ${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4})
                changelog_date(${date} "%a, %d %b %Y %T %z" date_debian)
                changelog_date(${date} "%a %b %d %Y" date_rpm)
                if(NOT newest_seen AND NOT release STREQUAL arg_VERSION)
                    message(FATAL_ERROR "${file}: the newest release is ${release}, "
                                        "but the project's version is ${arg_VERSION}")
                endif()
                set(newest_seen TRUE)
                add_entry("New upstream release.")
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
                add_entry("New upstream snapshot.")
                set(snapshot_seen TRUE)
            endif()
        elseif(release STREQUAL "" OR line MATCHES "^\\[[^]]+\\]: ")
            # the title and what stands before the first release, and the links of the footer
        elseif(line MATCHES "^### (.+)$")
            set(item FALSE)
        elseif(line MATCHES "^- (.+)$")
            set(item TRUE)
        elseif(NOT line STREQUAL "" AND NOT (line MATCHES "^  +(.+)$" AND item))
            message(FATAL_ERROR "${file}: a release holds only headings and items: ${line}")
        endif()
    endforeach()

    if(NOT versions)
        message(FATAL_ERROR "${file} has no release")
    endif()
    if(arg_SNAPSHOT AND NOT snapshot_seen)
        message(FATAL_ERROR "${file} has no Unreleased section, which the snapshot "
                            "${arg_SNAPSHOT} is of")
    endif()
    list(GET versions -1 first)
    set(text_${first} "Initial release.")
    set(debian "")
    set(rpm "")
    foreach(version IN LISTS versions)
        string(APPEND debian "${PROJECT_NAME} (${version}-${arg_REVISION}) unstable; "
               "urgency=medium\n\n  * ${text_${version}}\n\n -- ${arg_MAINTAINER}  "
               "${debian_date_${version}}\n\n")
        string(REGEX REPLACE "[.]$" "" rpm_text "${text_${version}}")
        reports_rpm_version(${version} rpm_version)
        string(APPEND rpm
               "* ${rpm_date_${version}} ${arg_MAINTAINER} - ${rpm_version}-${arg_REVISION}\n"
               "- ${rpm_text}\n\n")
    endforeach()
    string(REGEX REPLACE "\n\n$" "\n" debian "${debian}")
    string(REGEX REPLACE "\n\n$" "\n" rpm "${rpm}")
    file(WRITE "${arg_DEBIAN}" "${debian}")
    file(WRITE "${arg_RPM}" "${rpm}")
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
