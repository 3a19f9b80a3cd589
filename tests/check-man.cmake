# Fails unless the man page PAGE renders without a single warning and shows the report of
# program NAME exactly as expected/<NAME> holds it, line for line.
#   cmake -D GROFF=<groff> -D NAME=<program> -D PAGE=<file> -P check-man.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${GROFF} -man -ww -z "${PAGE}"
    RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${PAGE} does not render cleanly (status ${status}):\n${warnings}")
endif()

execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou "${PAGE}"
    OUTPUT_VARIABLE page COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/expected/${NAME}" report)
foreach(line IN LISTS report)
    string(FIND "${page}" " ${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${PAGE} does not show the report line [${line}]:\n${page}")
    endif()
endforeach()
