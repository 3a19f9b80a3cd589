# Fails unless PROGRAM is built as cmake/hardening.cmake hardens it: a position-independent
# executable with full RELRO (bound at start-up) and a non-executable stack, that loads no C++
# runtime library and, with FORTIFIED, calls the fortified printf only.
#   cmake -D READELF=<readelf> -D FORTIFIED=ON|OFF -D PROGRAM=<file> -P check-hardening.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(
    COMMAND ${READELF} --wide --file-header --program-headers --dynamic --dyn-syms ${PROGRAM}
    OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)

set(failures)
function(expect regex what)
    if(NOT elf MATCHES "${regex}")
        set(failures ${failures} "${what}" PARENT_SCOPE)
    endif()
endfunction()
function(refuse regex what)
    if(elf MATCHES "${regex}")
        set(failures ${failures} "${what}" PARENT_SCOPE)
    endif()
endfunction()

expect("Type: +DYN " "not a position-independent executable")
expect("GNU_RELRO" "no RELRO segment")
expect("\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]* NOW" "symbols not bound at start-up")
expect("GNU_STACK[^\n]* RW +0x" "the stack is executable")
if(FORTIFIED)
    expect(" __printf_chk@" "no fortified __printf_chk")
    refuse(" printf@" "an unfortified printf")
else()
    message(STATUS "fortified printf not checked: this toolchain does not make one")
endif()
refuse("\\(NEEDED\\)[^\n]*\\[lib(stdc\\+\\+|c\\+\\+|c\\+\\+abi|supc\\+\\+)\\." "loads a C++ runtime")

if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "${PROGRAM} is not hardened:\n  ${failures}")
endif()
