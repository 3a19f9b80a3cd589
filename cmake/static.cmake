# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# Static linking, for programs that need nothing from the machine they run on:
#   link_statically(<interface-target> <linkage-var>)
# links a static position-independent executable where the toolchain can make one (Debian 12:
# x86_64, i686, aarch64), and a plain static one elsewhere; sets <linkage-var> in the caller's
# scope to static-pie or static, for harden().

include(CheckLinkerFlag)

function(link_statically target linkage_var)
    check_linker_flag(CXX -static-pie static_pie)
    if(static_pie)
        target_link_options(${target} INTERFACE -static-pie)
        set(${linkage_var} static-pie PARENT_SCOPE)
    else()
        target_link_options(${target} INTERFACE -static)
        set(${linkage_var} static PARENT_SCOPE)
    endif()
endfunction()
