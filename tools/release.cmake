# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Builds, tests and packs every release file into dist/, then verifies dist/ as users get it
# and boots the Linux archives' programs on their machines' own kernels (tools/boot.cmake),
# stopping at the first failure:
#   cmake [-D SNAPSHOT=ON] [-D BOOT=OFF] -P tools/release.cmake
#                                     (from a clone with no uncommitted change, or from the
#                                      source archive)
# A release of the version is made from its tagged commit (RELEASING.md); from any other
# commit, the files are a snapshot, named <version>+snapshot.<date>.<time>, which the release
# makes with SNAPSHOT=ON only, so that no two releases of one version differ.
# Each file is built through the presets, and passes every test before it is packed:
#   reports_V_<arch>.deb, reports-V-1.<arch>.rpm   the default preset's packages, linked
#                                     dynamically against the system's C library
#   reports-V-linux-M.tar.gz          the linux preset's static programs for each machine M of
#                                     cmake/machines.cmake, linked against musl
#   reports-V-windows-x86_64.zip      the windows preset's .exe files
#   reports-V.tar.gz                  the source: the commit, and the time stamp it builds with
#   reports-V.spdx.json               what each file holds, in SPDX 2.3
#   SHA256SUMS                        the sums of all the others, for sha256sum -c
# Every file is the same, byte for byte, for the same commit: each time stamp is
# SOURCE_DATE_EPOCH (by default the last commit's time, or in the source archive the one it
# carries), each mode is set here, and the build runs in UTC, in the C.UTF-8 locale, with
# umask 022. docs/release.md tells more.

cmake_minimum_required(VERSION 3.25)

get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(dist "${root}/dist")
set(work "${root}/build/release")
include(${root}/cmake/components.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/release-files.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/sbom.cmake)

# Runs a command as the build runs every command: with umask 022, failing on failure.
function(run)
    execute_process(COMMAND sh -c [[umask 022 && exec "$@"]] sh ${ARGN}
                    WORKING_DIRECTORY "${root}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# 1. A release is a commit: the source archive is the commit, so the programs must be built
#    from nothing else.
if(EXISTS "${root}/.git")
    execute_process(COMMAND git -C "${root}" status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changed COMMAND_ERROR_IS_FATAL ANY)
    if(NOT changed STREQUAL "")
        message(
            FATAL_ERROR "a release is made from a commit, but these tracked files have "
                        "changes that are not committed:\n${changed}Commit them, or stash them.")
    endif()
endif()

# 2. Every tool, before anything is built.
reports_linux_machine_names(machines)
set(needed
    "file=file" "dpkg-shlibdeps=dpkg-dev" "dpkg-deb=dpkg" "rpmbuild=rpm" "cpio=cpio" "reuse=reuse"
    "zip=zip" "gzip=gzip" "tar=tar" "valgrind=valgrind" "hyperfine=hyperfine" "wine=wine"
    "x86_64-w64-mingw32-g++-posix=g++-mingw-w64-x86-64-posix" "timeout=coreutils")
if(EXISTS "${root}/.git")
    list(APPEND needed "git=git")
endif()
set(lacking)
foreach(machine IN LISTS machines)
    reports_linux_machine(${machine} m)
    string(REPLACE "_" "-" package "${m_triple}")
    list(APPEND needed "${m_triple}-g++=g++-${package}" "qemu-${m_qemu}=qemu-user")
    if(m_suite STREQUAL "installed")
        if(NOT EXISTS "/usr/lib/${m_musl}/libc.a")
            list(APPEND lacking "musl-dev:${m_arch}")
        endif()
    else()
        list(APPEND needed "mmdebstrap=mmdebstrap")
    endif()
endforeach()
foreach(entry IN LISTS needed)
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 tool)
    list(GET entry 1 package)
    find_program(found_${tool} ${tool})
    if(NOT found_${tool})
        list(APPEND lacking ${package})
    endif()
endforeach()
if(NOT EXISTS /usr/share/distro-info/debian.csv)
    list(APPEND lacking distro-info-data)
endif()
if(lacking)
    list(REMOVE_DUPLICATES lacking)
    list(JOIN lacking " " lacking)
    message(FATAL_ERROR "the release needs these Debian packages, which are not installed: "
                        "${lacking} (README.md, \"Building from source\", names them all)")
endif()

# 3. The time stamp of everything, and the version: the release's, or a snapshot's.
reports_release_epoch(epoch "${root}")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
reports_release_name(version why "${root}" ${epoch})
if(why AND NOT SNAPSHOT)
    message(
        FATAL_ERROR
            "this tree is not the release of ${REPORTS_VERSION}: ${why}. Release "
            "it as RELEASING.md says, or make a snapshot of it, ${version}, with -D SNAPSHOT=ON.")
endif()
set(snapshot "")
if(why)
    set(snapshot ${version})
endif()
set(ENV{TZ} UTC)
set(ENV{LC_ALL} C.UTF-8) # UTF-8, for a path with letters beyond ASCII
unset(ENV{LANGUAGE})
unset(ENV{DESTDIR})
unset(ENV{CMAKE_GENERATOR})
message(STATUS "reports ${version}, every time stamp ${epoch} (SOURCE_DATE_EPOCH)")

file(REMOVE_RECURSE "${dist}" "${work}")
file(MAKE_DIRECTORY "${dist}" "${work}")

# Builds and tests a preset afresh, in its build tree.
function(build preset)
    run(${CMAKE_COMMAND} --preset ${preset} --fresh ${ARGN})
    run(${CMAKE_COMMAND} --build --preset ${preset} --parallel)
    run(ctest --preset ${preset})
endfunction()

# Installs <tree> (stripped) into build/release/stage/<top>, beside LICENSE, the README and,
# in licenses/, the copyright file of each package that its programs' link took a part from.
function(stage tree top)
    set(stage "${work}/stage/${top}")
    run(${CMAKE_COMMAND} --install "${tree}" --prefix "${stage}" --strip)
    file(REMOVE_RECURSE "${stage}/share/doc")
    file(COPY "${root}/LICENSE" DESTINATION "${stage}")
    reports_shipped_readme("${root}/README.md" "${stage}/README.md")
    file(GLOB maps "${tree}/*.map")
    reports_linked_components(components ${maps})
    foreach(component IN LISTS components)
        string(REPLACE "|" ";" fields "${component}")
        list(GET fields 0 name)
        list(GET fields 4 copyright)
        file(MAKE_DIRECTORY "${stage}/licenses")
        file(COPY_FILE "${copyright}" "${stage}/licenses/${name}")
    endforeach()
endfunction()

# Packs build/release/stage/<top> into dist/<top><suffix> (.tar.gz or .zip), with every
# file's time SOURCE_DATE_EPOCH, its owner root, and its mode 644, or 755 for programs and
# directories.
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
                    --directory "${stage}" "${top}" COMMAND gzip -9n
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

# 4. The distribution packages, as the default preset makes them: CPack in a folder of its
#    own, as rpmbuild takes no path with a space.
build(default -D REPORTS_SNAPSHOT=${snapshot})
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE
                                                      COMMAND_ERROR_IS_FATAL ANY)
foreach(generator IN ITEMS DEB RPM)
    run(${CMAKE_COMMAND} -E chdir "${root}/build/default" cpack -G ${generator} -B "${out}")
endforeach()
reports_release_packages(deb rpm "${version}")
file(COPY "${out}/${deb}" "${out}/${rpm}" DESTINATION "${dist}")
file(REMOVE_RECURSE "${out}")
set(built "${deb}=${root}/build/default" "${rpm}=${root}/build/default")

# 5. Linux: one archive for each machine, statically linked. The one for this machine is
#    benchmarked too, against the dynamically linked baseline of the packages' build.
run(${CMAKE_COMMAND} --build --preset default --target bench-tools)
execute_process(COMMAND uname -m OUTPUT_VARIABLE this_machine OUTPUT_STRIP_TRAILING_WHITESPACE
                                                              COMMAND_ERROR_IS_FATAL ANY)
foreach(machine IN LISTS machines)
    set(ENV{REPORTS_MACHINE} ${machine})
    set(tree "${root}/build/linux-${machine}")
    build(linux -D REPORTS_BENCH_REFERENCE=${root}/build/default/bench/baseline)
    if(machine STREQUAL this_machine)
        if(NOT EXISTS "${tree}/bench")
            message(FATAL_ERROR "the linux build for ${machine}, this machine, has no benchmark: "
                                "its CMAKE_SYSTEM_PROCESSOR is not this machine's")
        endif()
        run(${CMAKE_COMMAND} --build --preset linux --target bench)
    endif()
    stage("${tree}" reports-${version}-linux-${machine})
    pack(reports-${version}-linux-${machine} .tar.gz)
    list(APPEND built "reports-${version}-linux-${machine}.tar.gz=${tree}")
endforeach()
unset(ENV{REPORTS_MACHINE})

# 6. Windows: the .exe files at the archive's top.
build(windows)
set(top reports-${version}-windows-x86_64)
stage("${root}/build/windows" ${top})
file(GLOB programs "${work}/stage/${top}/bin/*.exe")
file(COPY ${programs} DESTINATION "${work}/stage/${top}")
file(REMOVE_RECURSE "${work}/stage/${top}/bin" "${work}/stage/${top}/share")
pack(${top} .zip)
list(APPEND built "${top}.zip=${root}/build/windows")

# 7. The source: the commit's files (or, outside git, this tree's), its time stamp and its
#    version.
set(top reports-${version})
reports_commit_files("${root}" "${work}/stage/${top}")
file(WRITE "${work}/stage/${top}/.source-date-epoch" "${epoch}\n")
file(WRITE "${work}/stage/${top}/.release-version" "${version}\n")
pack(${top} .tar.gz)

# 8. The bill of materials: each file, what it holds, and the components that the links of
#    its programs took a part of.
reports_write_sbom("${dist}/reports-${version}.spdx.json" "${dist}" "${version}" "${work}/sbom"
                   reports-${version}.tar.gz ${built})

# 9. The sums, in the form sha256sum -c reads.
file(GLOB files RELATIVE "${dist}" "${dist}/*")
list(SORT files)
set(sums "")
foreach(file IN LISTS files)
    file(SHA256 "${dist}/${file}" sum)
    string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE "${dist}/SHA256SUMS" "${sums}")

# 10. dist/ as users get it.
run(${CMAKE_COMMAND} -P "${CMAKE_CURRENT_LIST_DIR}/verify.cmake")

# 11. The Linux archives' programs on their machines' own Debian kernels (BOOT=OFF: not; a
#     release made again from the same commit, whose bytes are the same, needs no new boots).
if(NOT BOOT STREQUAL "OFF")
    run(${CMAKE_COMMAND} -P "${CMAKE_CURRENT_LIST_DIR}/boot.cmake")
endif()
