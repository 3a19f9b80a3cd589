# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Plants one fault of plants.cmake in a copy of the tree, in <work>/tree, and passes only where
# the check that it is planted against fails there, saying what the plant says it must:
#   cmake -D PLANT=<name> -D WORK=<work> -P plant.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/plants.cmake)
if(NOT PLANT IN_LIST REPORTS_PLANTS)
    message(FATAL_ERROR "no plant '${PLANT}' in tests/plants.cmake")
endif()
set(plant REPORTS_PLANT_${PLANT})
get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(tree ${WORK}/tree)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${tree}/tools)
file(COPY ${root}/.ci ${root}/cmake ${root}/tests ${root}/CMakePresets.json DESTINATION ${tree})
file(COPY ${root}/tools/check DESTINATION ${tree}/tools)
file(READ ${tree}/${${plant}_file} text)
string(FIND "${text}" "${${plant}_from}" at)
if(at EQUAL -1)
    message(
        FATAL_ERROR "the plant ${PLANT} does not apply: ${${plant}_file} has no [${${plant}_from}]")
endif()
string(REPLACE "${${plant}_from}" "${${plant}_to}" text "${text}")
file(WRITE ${tree}/${${plant}_file} "${text}")

set(run ${${plant}_run})
list(POP_FRONT run kind)
if(kind STREQUAL "ci")
    execute_process(COMMAND bash ${tree}/tests/check-ci.sh ${tree} OUTPUT_VARIABLE out
                    ERROR_VARIABLE out RESULT_VARIABLE failed)
else()
    # A project of its own, whose only tests are the cases of a program that no case runs.
    file(WRITE ${WORK}/probe/CMakeLists.txt
         "cmake_minimum_required(VERSION 3.25)\nproject(probe NONE)\nenable_testing()\n"
         "include(\"${tree}/tests/add-cases.cmake\")\nreports_add_cases(\"\" credit /bin/false)\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/probe -B ${WORK}/probe/build
                    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE failed)
    # A configuration, which a multi-configuration generator (CMAKE_GENERATOR) needs.
    if(kind STREQUAL "test" AND NOT failed)
        execute_process(
            COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/probe/build -C Release -R "^${run}$"
                    --output-on-failure OUTPUT_VARIABLE out RESULT_VARIABLE failed)
    endif()
endif()
# CMake and ctest wrap what they say: spacing aside.
string(REGEX REPLACE "[ \n]+" " " flat "${out}")
string(REGEX REPLACE "[ \n]+" " " message "${${plant}_message}")
string(FIND "${flat}" "${message}" said)
if(NOT failed OR said EQUAL -1)
    message(
        FATAL_ERROR
            "${PLANT}: with [${${plant}_from}] of ${${plant}_file} made "
            "[${${plant}_to}], the check does not fail saying "
            "[${${plant}_message}]; it said:\n${out}")
endif()
message("${PLANT}: with [${${plant}_from}] of ${${plant}_file} made [${${plant}_to}], "
        "the check fails, saying:\n${out}")
