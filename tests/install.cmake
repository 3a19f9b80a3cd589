# Installs the build BUILD into a fresh PREFIX, and fails unless each of PROGRAMS and its man
# page are where they belong there.
#   cmake -D BUILD=<build dir> -D PREFIX=<dir> -D PROGRAMS=<names> -D BINDIR=<dir> -D MANDIR=<dir>
#         -P install.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
    COMMAND_ERROR_IS_FATAL ANY)

foreach(program IN LISTS PROGRAMS)
    foreach(file IN ITEMS ${BINDIR}/${program} ${MANDIR}/man1/${program}.1)
        if(NOT EXISTS "${PREFIX}/${file}")
            message(FATAL_ERROR "not installed: ${file}")
        endif()
    endforeach()
endforeach()
