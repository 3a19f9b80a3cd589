# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Boots Debian's own kernels of each Linux archive's machine, and runs the archive's programs
# there, in every case of the case table that a shell can set up in an initramfs; the release
# runs it after its verification:
#   cmake [-D DIST=<folder>] -P tools/boot.cmake            (DIST: by default dist/)
# For each kernel of cmake/kernels.txt: its package, fetched as a meta-package stands for it
# today, from this machine's Debian sources, with mmdebstrap and without root, and cached in
# ~/.cache/reports/boot (XDG_CACHE_HOME); an initramfs of the archive's bin/, Debian's static
# busybox for that architecture and a script made from the case table; a boot under
# qemu-system, all of them in parallel, each ended after BOOT_SECONDS (default 600). Each
# report must be byte for byte the expected one, each status and standard error line as the
# case table says, uname -m the machine table's (where the kernel is of the machine's own
# architecture: i686 programs on an amd64 kernel see x86_64), uname -r of the kernel table's
# version of Linux, and the page size that the programs see the kernel table's. It prints each
# kernel's version and page size, and fails naming each kernel and case that did not pass (a
# kernel where every case failed alike in one line), each required kernel that cannot be
# fetched, and where dist/ holds no Linux archive of this commit; an optional kernel that
# cannot be fetched is skipped, saying why.

cmake_minimum_required(VERSION 3.25)

get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT DIST)
    set(DIST "${root}/dist")
endif()
if(NOT BOOT_SECONDS)
    set(BOOT_SECONDS 600)
endif()
get_filename_component(dist "${DIST}" ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/release-files.cmake)
include(${root}/cmake/debian.cmake)
include(${root}/cmake/kernels.cmake)
include(${root}/tests/cases.cmake)
reports_release_epoch(epoch "${root}")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
reports_release_name(version why "${root}" ${epoch})
reports_linux_machine_names(machines)
if(DEFINED ENV{XDG_CACHE_HOME})
    set(cache "$ENV{XDG_CACHE_HOME}/reports/boot")
else()
    set(cache "$ENV{HOME}/.cache/reports/boot")
endif()
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE
                                                          COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS /etc/os-release codename REGEX "^VERSION_CODENAME=")
string(REGEX REPLACE "^VERSION_CODENAME=" "" codename "${codename}")

# The cases that a shell can set up there: all but those that need a locale or perl. Each is
# a script of its own, run as run-case.cmake runs it.
set(cases)
foreach(case IN LISTS REPORTS_CASES)
    if(NOT REPORTS_CASE_${case}_REQUIRES)
        list(APPEND cases ${case})
    endif()
endforeach()
set(init
    [[#!/bin/busybox sh
/bin/busybox mkdir -p /proc /dev /tmp /sbin /usr/bin /usr/sbin
/bin/busybox --install -s
export PATH=/bin:/sbin:/usr/bin:/usr/sbin
mount -t proc proc /proc
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
echo "@@ uname $(uname -m) $(uname -r)"
echo "@@ page $(sed -n 's/^KernelPageSize: *\([0-9]*\) kB$/\1/p' /proc/self/smaps | head -n 1)"
: >/tmp/empty
for case in @CASES@; do
    for program in /programs/*; do
        name=${program##*/}
        WORK=/tmp/$case.$name WAIT=2 NUMBERS=/numbers.txt sh "/cases/$case" "$program" \
            </tmp/empty >/tmp/out 2>/tmp/err
        echo "@@ case $case $name $(cat "/tmp/$case.$name.status")" \
            "$(sha256sum </tmp/out | cut -c1-64) $(sha256sum </tmp/err | cut -c1-64)"
    done
done
echo "@@ done"
poweroff -f
]])
list(JOIN cases " " list)
string(REPLACE "@CASES@" "${list}" init "${init}")

# What each case's run must print, as a regular expression: "<status, as its script records it>
# <sum of standard output> <sum of standard error>".
string(SHA256 nothing "")
set(any "[0-9a-f]+")
function(expected var case program)
    set(expects "${REPORTS_CASE_${case}_EXPECTS}")
    if(expects STREQUAL "report")
        file(SHA256 "${root}/tests/expected/${program}" report)
        set(line "0 ${report} ${nothing}")
    elseif(expects MATCHES "^error (.+)$")
        string(SHA256 error "${program}: ${CMAKE_MATCH_1}\n")
        set(line "1 ${any} ${error}")
    elseif(expects MATCHES "^status ([0-9]+)$")
        set(line "${CMAKE_MATCH_1} ${any} ${nothing}")
    elseif(expects MATCHES "^signal ")
        set(line "${expects} ${any} ${nothing}")
    endif()
    set(${var} "${line}" PARENT_SCOPE)
endfunction()

# An initramfs for each machine whose archive dist/ holds.
set(boots)
set(images)
set(skipped)
set(failures)
reports_kernels(kernels)
foreach(machine IN LISTS machines)
    reports_linux_machine(${machine} m)
    set(top reports-${version}-linux-${machine})
    set(archive "${dist}/${top}.tar.gz")
    if(NOT EXISTS "${archive}")
        continue()
    endif()
    set(image "${scratch}/${machine}")
    list(APPEND images ${machine})
    file(MAKE_DIRECTORY "${image}/bin" "${image}/cases")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${archive}" "${top}/bin"
                    WORKING_DIRECTORY "${scratch}" COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME "${scratch}/${top}/bin" "${image}/programs")
    set(suite ${m_suite})
    if(suite STREQUAL "installed")
        set(suite ${codename})
    endif()
    set(debs "${cache}/busybox-${m_arch}")
    reports_debian_fetch("${debs}" ${suite} ${m_arch} busybox-static)
    file(GLOB deb "${debs}/*.deb")
    reports_unpack("${deb}" "${scratch}/busybox-${m_arch}")
    file(GLOB busybox "${scratch}/busybox-${m_arch}/bin/busybox"
         "${scratch}/busybox-${m_arch}/usr/bin/busybox") # Debian 13's is in /usr
    list(GET busybox 0 busybox)
    file(COPY_FILE "${busybox}" "${image}/bin/busybox")
    file(COPY_FILE "${root}/tests/numbers.txt" "${image}/numbers.txt")
    foreach(case IN LISTS cases)
        reports_case_script(script ${case})
        file(WRITE "${image}/cases/${case}" "${script}")
    endforeach()
    file(WRITE "${image}/init" "${init}")
    execute_process(COMMAND chmod -R a+rX,u+w "${image}" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND chmod 755 "${image}/init" "${image}/bin/busybox" COMMAND_ERROR_IS_FATAL
                            ANY)
    execute_process(
        COMMAND sh -c "find . | LC_ALL=C sort | cpio --quiet -o -H newc -R 0:0 | gzip -1"
        WORKING_DIRECTORY "${image}" OUTPUT_FILE "${scratch}/${machine}.cpio.gz"
                                                 COMMAND_ERROR_IS_FATAL ANY)

    # Each of its kernels.
    foreach(line IN LISTS kernels)
        reports_kernel("${line}" k)
        if(NOT k_machine STREQUAL machine)
            continue()
        endif()
        set(kernel "${k_suite}/${k_package}:${k_arch}")
        find_program(qemu_${k_qemu} qemu-system-${k_qemu})
        if(NOT qemu_${k_qemu})
            message(FATAL_ERROR "no qemu-system-${k_qemu}: install the Debian packages of the "
                                "README's release line")
        endif()
        string(MAKE_C_IDENTIFIER "${machine}-${k_suite}-${k_package}-${k_arch}" name)
        set(debs "${cache}/${k_suite}-${k_package}-${k_arch}")
        reports_debian_fetch("${debs}" ${k_suite} ${k_arch} ${k_package} DEPENDENCY linux-image-
                             RESULT why)
        if(why AND k_need STREQUAL "optional")
            message(STATUS "skipped: ${machine} on ${kernel}, which is optional: ${why}")
            list(APPEND skipped "${machine} on ${kernel}")
            continue()
        elseif(why)
            message(STATUS "FAILED: ${machine} on ${kernel}: ${why}")
            list(APPEND failures "${machine} on ${kernel}: ${why}")
            continue()
        endif()
        # The cache keeps the kernel only, and the name of its package.
        file(GLOB deb "${debs}/*.deb")
        if(deb)
            get_filename_component(package "${deb}" NAME)
            file(WRITE "${debs}/package" "${package}\n")
            execute_process(
                COMMAND dpkg-deb --fsys-tarfile "${deb}"
                COMMAND tar -x -C "${debs}" --wildcards "./boot/vmlinu*" COMMAND_ERROR_IS_FATAL ANY)
            file(REMOVE ${deb})
        endif()
        file(STRINGS "${debs}/package" package LIMIT_COUNT 1)
        file(GLOB image "${debs}/boot/vmlinu*")
        list(GET image 0 image)
        set(${name}_machine ${machine})
        set(${name}_page ${k_page})
        set(${name}_linux ${k_linux})
        # A 32-bit program on a 64-bit kernel sees the kernel's machine.
        set(${name}_uname ${m_uname})
        if(NOT k_arch STREQUAL m_arch)
            set(${name}_uname "")
        endif()
        set(${name}_kernel "${kernel} (${package})")
        list(APPEND boots ${name})
        file(WRITE "${scratch}/${name}.sh"
             "exec timeout ${BOOT_SECONDS} qemu-system-${k_qemu} -m 512 -nographic -no-reboot \
${k_options} -kernel '${image}' -initrd '${scratch}/${machine}.cpio.gz' \
-append 'console=${k_console} panic=-1 rdinit=/init' </dev/null >'${scratch}/${name}.log' 2>&1\n")
    endforeach()
endforeach()

if(NOT images)
    message(FATAL_ERROR "${dist} holds no Linux archive of ${version}, the release of this "
                        "commit: nothing to boot")
endif()

# Every boot, in parallel.
list(LENGTH boots count)
# As many at a time as the cores that it may use.
execute_process(COMMAND nproc OUTPUT_VARIABLE cores OUTPUT_STRIP_TRAILING_WHITESPACE
                                                    COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "booting ${count} kernels, ${cores} at a time")
list(TRANSFORM boots APPEND .sh OUTPUT_VARIABLE scripts)
list(JOIN scripts "\n" scripts)
file(WRITE "${scratch}/boots" "${scripts}\n")
execute_process(COMMAND date +%s OUTPUT_VARIABLE start OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND xargs -P ${cores} -n 1 sh INPUT_FILE "${scratch}/boots"
                WORKING_DIRECTORY "${scratch}")
execute_process(COMMAND date +%s OUTPUT_VARIABLE end OUTPUT_STRIP_TRAILING_WHITESPACE)
math(EXPR took "${end} - ${start}")

# What each printed.
set(passed 0)
foreach(boot IN LISTS boots)
    set(kernel "${${boot}_machine} on ${${boot}_kernel}")
    file(STRINGS "${scratch}/${boot}.log" lines REGEX "^@@ ")
    set(problems)
    if(NOT "@@ done" IN_LIST lines)
        file(READ "${scratch}/${boot}.log" log)
        reports_tail(log "${log}" 1500)
        list(APPEND problems "did not finish within ${BOOT_SECONDS} s: ${log}")
    endif()
    set(release "")
    set(page "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^@@ uname ([^ ]+) ([^ ]+)$")
            set(release ${CMAKE_MATCH_2})
            if(${boot}_uname AND NOT CMAKE_MATCH_1 STREQUAL ${boot}_uname)
                list(APPEND problems "uname -m says ${CMAKE_MATCH_1}, not ${${boot}_uname}")
            endif()
            if(NOT release MATCHES "^${${boot}_linux}[.]")
                list(APPEND problems "uname -r says ${release}, not Linux ${${boot}_linux}")
            endif()
        elseif(line MATCHES "^@@ page ([0-9]*)$")
            set(page ${CMAKE_MATCH_1})
            if(NOT page STREQUAL ${boot}_page)
                list(APPEND problems "the page size is [${page}] KiB, not ${${boot}_page}")
            endif()
        endif()
    endforeach()
    # The cases that failed; where all did, alike, one line says so.
    set(wrong)
    set(runs 0)
    set(statuses)
    foreach(case IN LISTS cases)
        foreach(program IN LISTS REPORTS_PROGRAMS)
            math(EXPR runs "${runs} + 1")
            expected(wanted ${case} ${program})
            string(REGEX MATCH "@@ case ${case} ${program} ([^;]*)" got "${lines}")
            set(got "${CMAKE_MATCH_1}")
            if(NOT got MATCHES "^${wanted}$")
                string(CONCAT entry "${program} in case ${case}: [${got}] (status, sums of "
                              "standard output and error), not [${wanted}]")
                list(APPEND wrong "${entry}")
                set(status "${got}")
                if(got MATCHES "^(.*) [0-9a-f]+ [0-9a-f]+$")
                    set(status "${CMAKE_MATCH_1}")
                endif()
                list(APPEND statuses "[${status}]")
            endif()
        endforeach()
    endforeach()
    list(LENGTH wrong failed)
    list(REMOVE_DUPLICATES statuses)
    list(LENGTH statuses kinds)
    if(failed GREATER 1 AND failed EQUAL runs AND kinds EQUAL 1)
        list(APPEND problems "every program failed in every case, with the status ${statuses}")
    else()
        list(APPEND problems ${wrong})
    endif()
    if(problems)
        list(JOIN problems "\n    " problems)
        list(APPEND failures "${kernel}:\n    ${problems}")
    else()
        math(EXPR passed "${passed} + 1")
        message(STATUS "passed: ${kernel}: Linux ${release}, ${page} KiB pages")
    endif()
endforeach()
file(REMOVE_RECURSE "${scratch}")

list(LENGTH skipped count)
message(STATUS "${passed} kernels passed in ${took} s, ${count} skipped")
if(passed EQUAL 0 AND NOT failures)
    message(FATAL_ERROR "no kernel was booted: cmake/kernels.txt names none that could be")
endif()
if(failures)
    list(LENGTH failures count)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "the programs failed on ${count} kernels:\n  ${failures}")
endif()
