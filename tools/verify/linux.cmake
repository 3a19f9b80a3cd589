# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The verification's part on the Linux archives' programs (tools/verify.cmake), as unpacked:
# each is a program for its machine, of the kind, byte order and CPU of what that machine's
# cross compiler makes; static, without an interpreter, and hardened; its segments aligned to
# its kernels' largest pages; and no heavier, stripped and compressed, than its machine's bound
# (cmake/machines.txt).

foreach(machine IN LISTS machines)
    reports_linux_machine(${machine} m)
    set(top reports-${version}-linux-${machine})
    set(bin "${scratch}/${machine}/${top}/bin")
    if(NOT IS_DIRECTORY "${bin}")
        continue()
    endif()
    # What readelf says of the kind of an object that the machine's compiler makes.
    set(object "${scratch}/${machine}.o")
    execute_process(COMMAND ${m_triple}-gcc -x c -c /dev/null -o "${object}" COMMAND_ERROR_IS_FATAL
                            ANY)
    execute_process(COMMAND ${m_triple}-readelf --file-header "${object}"
                    OUTPUT_VARIABLE header COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\n +(Class|Data|Machine): +[^\n]+" kind "${header}")
    foreach(program IN LISTS REPORTS_PROGRAMS)
        set(file "${bin}/${program}")
        if(NOT EXISTS "${file}")
            continue()
        endif()
        execute_process(COMMAND ${m_triple}-readelf --wide --file-header --program-headers --dynamic
                                "${file}" OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX MATCHALL "\n +(Class|Data|Machine): +[^\n]+" program_kind "${elf}")
        if(NOT program_kind STREQUAL kind)
            string(REGEX REPLACE "\n +" " " is "${program_kind}")
            string(REGEX REPLACE "\n +" " " should "${kind}")
            fail("${top}: bin/${program} is a program of [${is}], not of ${machine}'s [${should}]")
        endif()
        foreach(mark IN ITEMS "Type: +DYN" "\\(FLAGS_1\\)[^\n]* PIE" "\n +GNU_RELRO "
                              "\\(FLAGS\\)[^\n]*BIND_NOW" "\n +GNU_STACK [^\n]* RW +0x")
            if(NOT elf MATCHES "${mark}")
                fail("${top}: bin/${program} lacks the mark ${mark}")
            endif()
        endforeach()
        execute_process(
            COMMAND ${CMAKE_COMMAND} -DREADELF=${m_triple}-readelf -DKIB=${m_page}
                    -DPROGRAM_FILE=${file} -P ${root}/tests/check-pages.cmake OUTPUT_QUIET
            ERROR_VARIABLE pages RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            fail(
                "${top}: bin/${program}'s segments are not aligned to its kernels' pages: ${pages}")
        endif()
        if(elf MATCHES "program interpreter|\\(NEEDED\\)")
            fail("${top}: bin/${program} is not static: it needs a loader or a library")
        endif()
        execute_process(COMMAND gzip -9n --stdout "${file}" OUTPUT_FILE "${scratch}/weight.gz"
                                                                        COMMAND_ERROR_IS_FATAL ANY)
        file(SIZE "${scratch}/weight.gz" size)
        math(EXPR bound "${m_kib} * 1024")
        if(size GREATER bound)
            fail("${top}: bin/${program} weighs ${size} bytes compressed, more than its "
                 "${m_kib} KiB (cmake/machines.txt)")
        endif()
    endforeach()
endforeach()
