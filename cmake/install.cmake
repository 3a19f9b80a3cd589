# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# What cmake --install and the packages put under the prefix:
#   bin/<program>                              each program, stripped where the install strips
#   share/man/man1/<program>.1.gz              its man page, from man/<program>.1
#   share/man/man7/reports.7.gz                the overview page, from man/reports.7.in
#   share/man/<language>/man{1,7}/...          the same in each translation, from man/<language>/
#   share/doc/reports/copyright                the licence, as a machine-readable copyright file
#   share/doc/reports/changelog.gz             CHANGELOG.md, the upstream changelog
# The pages and the changelog are compressed with gzip -9n where gzip is found, and installed
# as they are elsewhere (without the .gz).
#
# Sets, for the tests and the packages:
#   REPORTS_COMPRESSED_SUFFIX  .gz, or nothing where gzip is not found
#   REPORTS_INSTALLED_FILES    every installed file, relative to the prefix
#   REPORTS_SUMMARIES          "<program>: <summary>" for each program, from its English page

include(cmake/maintainer.cmake)
set(REPORTS_SNAPSHOT ""
    CACHE STRING
          "The version of the packages where they are a snapshot, not the release of the version")
find_program(GZIP gzip)
set(REPORTS_COMPRESSED_SUFFIX)
if(GZIP)
    set(REPORTS_COMPRESSED_SUFFIX .gz)
endif()
set(REPORTS_INSTALLED_FILES)
set(compressed_files)

# Installs <file> into <dir>, compressed where gzip is found, and records it.
function(reports_install_compressed file dir)
    get_filename_component(name "${file}" NAME)
    if(GZIP)
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${file}")
        if(relative MATCHES "^[.][.]/")
            file(RELATIVE_PATH relative "${PROJECT_BINARY_DIR}" "${file}")
        endif()
        set(copy "${PROJECT_BINARY_DIR}/compressed/${relative}")
        add_custom_command(
            OUTPUT "${copy}.gz"
            COMMAND ${CMAKE_COMMAND} -E copy "${file}" "${copy}"
            COMMAND ${GZIP} -9nf "${copy}"
            DEPENDS "${file}"
            VERBATIM)
        install(FILES "${copy}.gz" DESTINATION "${dir}")
        set(compressed_files ${compressed_files} "${copy}.gz" PARENT_SCOPE)
        set(name "${name}.gz")
    else()
        install(FILES "${file}" DESTINATION "${dir}")
    endif()
    set(REPORTS_INSTALLED_FILES ${REPORTS_INSTALLED_FILES} "${dir}/${name}" PARENT_SCOPE)
endfunction()

# The programs, stripped as Debian strips (without the compiler's notes in .comment either)
# when the install strips: cmake --install --strip, and CPack.
foreach(program IN LISTS REPORTS_PROGRAMS)
    install(PROGRAMS $<TARGET_FILE:${program}> DESTINATION "${CMAKE_INSTALL_BINDIR}")
    set(binary "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>")
    list(APPEND REPORTS_INSTALLED_FILES "${binary}")
    if(CMAKE_STRIP)
        install(
            CODE "
            if(CMAKE_INSTALL_DO_STRIP)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                    --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endif()")
    endif()
endforeach()

# The overview page of each language (cmake/overview.cmake). man/ holds the English pages,
# man/<language>/ each translation.
include(${CMAKE_CURRENT_LIST_DIR}/overview.cmake)
set(languages . ${REPORTS_MAN_LANGUAGES})
foreach(language IN LISTS languages)
    cmake_path(SET pages NORMALIZE "${PROJECT_SOURCE_DIR}/man/${language}/")
    cmake_path(SET overview NORMALIZE "${PROJECT_BINARY_DIR}/man/${language}/reports.7")
    reports_man_overview("${PROJECT_SOURCE_DIR}" ${language} "${overview}" summaries)
    if(language STREQUAL ".")
        set(REPORTS_SUMMARIES "${summaries}")
    endif()
    foreach(program IN LISTS REPORTS_PROGRAMS)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${pages}${program}.1")
    endforeach()

    cmake_path(SET dir NORMALIZE "${CMAKE_INSTALL_MANDIR}/${language}/")
    foreach(program IN LISTS REPORTS_PROGRAMS)
        reports_install_compressed("${pages}${program}.1" "${dir}man1")
    endforeach()
    reports_install_compressed("${overview}" "${dir}man7")
endforeach()

# The copyright file names every holder of LICENSE, whose lines "Copyright (c) YEAR HOLDER"
# stand before the text, in Debian's machine-readable form, which calls the MIT licence Expat.
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" holders REGEX "^Copyright \\(c\\) " ENCODING UTF-8)
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
if(NOT holders OR NOT licence MATCHES "\nCopyright \\(c\\) [^\n]+\n\n(.+)$")
    message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\" before its text")
endif()
string(STRIP "${CMAKE_MATCH_1}" text)
string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
string(REGEX REPLACE "\n" "\n " text "${text}")
list(TRANSFORM holders REPLACE "^Copyright \\(c\\) " "")
list(JOIN holders "\n " holders)
file(
    CONFIGURE
    OUTPUT
    "${PROJECT_BINARY_DIR}/doc/copyright"
    CONTENT
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${REPORTS_MAINTAINER}

Files: *
Copyright: ${holders}
License: Expat

License: Expat
 ${text}
")
install(FILES "${PROJECT_BINARY_DIR}/doc/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
list(APPEND REPORTS_INSTALLED_FILES "${CMAKE_INSTALL_DOCDIR}/copyright")

# The upstream changelog, CHANGELOG.md as it is, which both packages carry.
configure_file("${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${PROJECT_BINARY_DIR}/doc/changelog" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
reports_install_compressed("${PROJECT_BINARY_DIR}/doc/changelog" "${CMAKE_INSTALL_DOCDIR}")

add_custom_target(compressed ALL DEPENDS ${compressed_files})
