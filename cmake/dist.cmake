# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Builds, tests and packs every release file into dist/, stopping at the first failure:
#   cmake -P cmake/dist.cmake        (from the repository root, or from the source archive)
# With V the project's version:
#   reports-V-linux-M.tar.gz          for each machine M of cmake/machines.cmake: the programs,
#                                     statically linked, stripped, and tested under qemu-user
#   reports-V-windows-x86_64.zip      the .exe files, built with MinGW-w64 and tested under Wine
#   reports_V_amd64.deb, reports-V-1.x86_64.rpm   the default preset's packages, linked
#                                     dynamically as distributions want
#   reports-V.tar.gz                  the source, with the time stamp that the build takes
#   SHA256SUMS                        the sums of all the others, for sha256sum -c
# Every file is the same, byte for byte, for the same commit: each time stamp is
# SOURCE_DATE_EPOCH (by default the last commit's time, or in the source archive the one it
# carries), each mode is set here, and the build runs in the C locale, in UTC, with umask 022.

cmake_minimum_required(VERSION 3.25)

get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(dist "${root}/dist")
set(work "${root}/build/dist")
include(${CMAKE_CURRENT_LIST_DIR}/machines.cmake)

# Runs a command as the build runs every command: with umask 022, failing on failure.
function(run)
    execute_process(COMMAND sh -c [[umask 022 && exec "$@"]] sh ${ARGN}
        WORKING_DIRECTORY "${root}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The version, and the time stamp of everything.
file(READ "${root}/CMakeLists.txt" lists)
if(NOT lists MATCHES "project\\([^)]*VERSION ([0-9.]+)")
    message(FATAL_ERROR "no project(... VERSION ...) in CMakeLists.txt")
endif()
set(version ${CMAKE_MATCH_1})
set(epoch_file "${root}/.source-date-epoch") # only in the source archive
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
elseif(EXISTS "${root}/.git")
    execute_process(COMMAND git -C "${root}" log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
elseif(EXISTS "${epoch_file}")
    file(STRINGS "${epoch_file}" epoch LIMIT_COUNT 1)
else()
    message(FATAL_ERROR "no SOURCE_DATE_EPOCH: not a git clone, nor a source archive")
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH '${epoch}' is not a number of seconds")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
set(ENV{TZ} UTC)
set(ENV{LC_ALL} C)
unset(ENV{LANGUAGE})
unset(ENV{DESTDIR})
message(STATUS "reports ${version}, every time stamp ${epoch} (SOURCE_DATE_EPOCH)")

file(REMOVE_RECURSE "${dist}" "${work}")
file(MAKE_DIRECTORY "${dist}" "${work}")

# Configures, builds and tests build/dist/<name> with the given settings: the whole case table
# passes before anything is packed.
function(build_and_test name)
    set(tree "${work}/${name}")
    run(${CMAKE_COMMAND} -S "${root}" -B "${tree}" -D CMAKE_BUILD_TYPE=Release
        -D CMAKE_COMPILE_WARNING_AS_ERROR=ON ${ARGN})
    run(${CMAKE_COMMAND} --build "${tree}" --parallel)
    run(${CMAKE_COMMAND} -E chdir "${tree}" ctest --output-on-failure --no-tests=error)
endfunction()

# Packs the directory build/dist/stage/<top> into dist/<top><suffix> (.tar.gz or .zip), with
# every file's time SOURCE_DATE_EPOCH, its owner root, and its mode 644, or 755 for programs
# and directories.
function(pack top suffix)
    set(stage "${work}/stage")
    run(chmod -R u=rwX,go=rX "${stage}/${top}")
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${stage}" "${stage}/${top}/*")
    list(SORT entries)
    list(TRANSFORM entries PREPEND "${stage}/" OUTPUT_VARIABLE paths)
    run(touch -h -d @${epoch} "${stage}/${top}" ${paths})
    set(archive "${dist}/${top}${suffix}")
    if(suffix STREQUAL ".tar.gz")
        execute_process(
            COMMAND tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
                --mtime=@${epoch} --directory "${stage}" "${top}"
            COMMAND gzip -9n
            OUTPUT_FILE "${archive}" COMMAND_ERROR_IS_FATAL ANY)
    else()
        # Files only, in sorted order, with no extra fields (owner, Unix times): -D -X.
        set(files)
        foreach(entry IN LISTS entries)
            if(NOT IS_DIRECTORY "${stage}/${entry}")
                list(APPEND files "${entry}")
            endif()
        endforeach()
        execute_process(COMMAND zip -q -9 -D -X "${archive}" ${files}
            WORKING_DIRECTORY "${stage}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(REMOVE_RECURSE "${stage}")
    message(STATUS "packed dist/${top}${suffix}")
endfunction()

# Installs build/dist/<name> (stripped) into build/dist/stage/<top>, beside LICENSE and README.md.
function(stage name top)
    set(stage "${work}/stage/${top}")
    run(${CMAKE_COMMAND} --install "${work}/${name}" --prefix "${stage}" --strip)
    file(REMOVE_RECURSE "${stage}/share/doc")
    file(COPY "${root}/LICENSE" "${root}/README.md" DESTINATION "${stage}")
endfunction()

# The distribution packages, as the default preset makes them.
build_and_test(packages)
# rpmbuild takes no path with a space, so CPack works in a directory of its own.
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
foreach(generator IN ITEMS DEB RPM)
    run(${CMAKE_COMMAND} -E chdir "${work}/packages" cpack -G ${generator} -B "${out}")
endforeach()
file(COPY "${out}/reports_${version}_amd64.deb" "${out}/reports-${version}-1.x86_64.rpm"
    DESTINATION "${dist}")
file(REMOVE_RECURSE "${out}")

# Linux: one archive for each machine, statically linked. The one for this machine is
# benchmarked too, against a static baseline and the packages' dynamic one.
run(${CMAKE_COMMAND} --build "${work}/packages" --target baseline)
set(reference "${work}/packages/bench/baseline")
foreach(line IN LISTS linux_machines)
    string(REGEX MATCH "^[^ ]+" machine "${line}")
    build_and_test(linux-${machine} -D CMAKE_TOOLCHAIN_FILE=${root}/cmake/linux.cmake
        -D REPORTS_MACHINE=${machine} -D REPORTS_STATIC=ON -D REPORTS_BENCH_REFERENCE=${reference})
    if(EXISTS "${work}/linux-${machine}/bench")
        run(${CMAKE_COMMAND} --build "${work}/linux-${machine}" --target bench)
    endif()
    stage(linux-${machine} reports-${version}-linux-${machine})
    pack(reports-${version}-linux-${machine} .tar.gz)
endforeach()

# Windows, under a Wine prefix of the build's own that asks for no Mono or Gecko.
set(ENV{WINEPREFIX} "${work}/wine")
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
build_and_test(windows -D CMAKE_TOOLCHAIN_FILE=${root}/cmake/mingw-w64.cmake)
execute_process(COMMAND wineserver -k)
set(top reports-${version}-windows-x86_64)
stage(windows ${top})
file(GLOB programs "${work}/stage/${top}/bin/*.exe")
file(COPY ${programs} DESTINATION "${work}/stage/${top}")
file(REMOVE_RECURSE "${work}/stage/${top}/bin" "${work}/stage/${top}/share")
pack(${top} .zip)

# The source: the commit's files (or, outside git, this tree's), and its time stamp.
set(top reports-${version})
file(MAKE_DIRECTORY "${work}/stage/${top}")
if(EXISTS "${root}/.git")
    execute_process(COMMAND git -C "${root}" archive --format=tar HEAD
        COMMAND tar -x -C "${work}/stage/${top}" COMMAND_ERROR_IS_FATAL ANY)
else()
    file(GLOB sources LIST_DIRECTORIES true "${root}/*" "${root}/.*")
    list(FILTER sources EXCLUDE REGEX "/(build|dist)$")
    file(COPY ${sources} DESTINATION "${work}/stage/${top}")
endif()
file(WRITE "${work}/stage/${top}/.source-date-epoch" "${epoch}\n")
pack(${top} .tar.gz)

# The sums, in the form sha256sum -c reads.
file(GLOB files RELATIVE "${dist}" "${dist}/*")
list(SORT files)
set(sums "")
foreach(file IN LISTS files)
    file(SHA256 "${dist}/${file}" sum)
    string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE "${dist}/SHA256SUMS" "${sums}")
message(STATUS "dist/ holds:\n   ${files};SHA256SUMS")
