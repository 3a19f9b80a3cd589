# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# What cmake --install and the packages put under the prefix:
#   bin/<program>                          each program, stripped where the install strips
#   share/man/man1/<program>.1.gz          its man page, from man/<program>.1
#   share/man/<language>/man1/<program>.1.gz   each translation, from man/<language>/<program>.1
#   share/doc/reports/copyright            the licence, as a machine-readable copyright file
#   share/doc/reports/changelog.gz         CHANGELOG.md as a Debian changelog
# The pages and the changelog are compressed with gzip -9n where gzip is found, and installed
# as they are elsewhere (without the .gz). Sets installed_files to these paths, and
# compressed_suffix to .gz or to nothing.

include(cmake/changelog.cmake)

set(REPORTS_MAINTAINER "reports maintainers <maintainers@example.org>"
    CACHE STRING "Maintainer named in the packages and their changelogs")
set(man_languages cs)
find_program(GZIP gzip)
set(compressed_suffix)
if(GZIP)
    set(compressed_suffix .gz)
endif()

set(installed_files)
set(compressed_files)
# Installs <file> into <dir>, compressed where gzip is found.
function(install_compressed file dir)
    get_filename_component(name "${file}" NAME)
    if(GZIP)
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${file}")
        if(relative MATCHES "^[.][.]/")
            file(RELATIVE_PATH relative "${PROJECT_BINARY_DIR}" "${file}")
        endif()
        set(compressed "${PROJECT_BINARY_DIR}/compressed/${relative}.gz")
        add_custom_command(OUTPUT "${compressed}"
            COMMAND ${CMAKE_COMMAND} -D GZIP=${GZIP} -D IN=${file} -D OUT=${compressed}
                -P ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
            DEPENDS "${file}" ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake VERBATIM)
        install(FILES "${compressed}" DESTINATION "${dir}")
        set(compressed_files ${compressed_files} "${compressed}" PARENT_SCOPE)
        set(name "${name}.gz")
    else()
        install(FILES "${file}" DESTINATION "${dir}")
    endif()
    set(installed_files ${installed_files} "${dir}/${name}" PARENT_SCOPE)
endfunction()

install(TARGETS ${programs}) # into CMAKE_INSTALL_BINDIR
foreach(program IN LISTS programs)
    list(APPEND installed_files "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>")
endforeach()
# Stripped as Debian strips: without the compiler's notes in .comment either.
if(CMAKE_STRIP AND NOT WIN32)
    list(TRANSFORM programs REPLACE "(.+)" "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:\\1>"
        OUTPUT_VARIABLE binaries)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(binary IN ITEMS ${binaries})
                execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                    --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()")
endif()

foreach(program IN LISTS programs)
    install_compressed("${PROJECT_SOURCE_DIR}/man/${program}.1" "${CMAKE_INSTALL_MANDIR}/man1")
    foreach(language IN LISTS man_languages)
        install_compressed("${PROJECT_SOURCE_DIR}/man/${language}/${program}.1"
            "${CMAKE_INSTALL_MANDIR}/${language}/man1")
    endforeach()
endforeach()

# The copyright file names the holder and the text of LICENSE, in Debian's machine-readable form.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\" before its text")
endif()
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" text)
string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
string(REGEX REPLACE "\n" "\n " text "${text}")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/doc/copyright" CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${holder}
License: MIT

License: MIT
 ${text}
")
install(FILES "${PROJECT_BINARY_DIR}/doc/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
list(APPEND installed_files "${CMAKE_INSTALL_DOCDIR}/copyright")

changelog("${PROJECT_SOURCE_DIR}/CHANGELOG.md" VERSION ${PROJECT_VERSION}
    MAINTAINER "${REPORTS_MAINTAINER}"
    DEBIAN "${PROJECT_BINARY_DIR}/doc/changelog" RPM "${PROJECT_BINARY_DIR}/doc/rpm-changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${PROJECT_SOURCE_DIR}/LICENSE")
install_compressed("${PROJECT_BINARY_DIR}/doc/changelog" "${CMAKE_INSTALL_DOCDIR}")

add_custom_target(compressed ALL DEPENDS ${compressed_files})
