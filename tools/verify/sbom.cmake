# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The verification's part on the notices and the bill of materials (tools/verify.cmake).
# It holds them to what it finds itself, not to what the release derived:
# - each kind of release file carries the notices of, and its programs STATIC_LINK, the
#   components of the table below, no more and no fewer;
# - each notice is the copyright file of the very version that the bill names, and that version
#   is the one that supplied the objects: this machine's installed package, or, for a machine
#   whose musl comes from another suite, that suite's package of the version, fetched again;
# - the bill itself: one primary element, every reference resolves, every licence expression
#   parses against the SPDX licence list and the texts that it carries, every file of dist/
#   and every file inside each binary one has its right sums, and the .rpm's License tag is
#   what the bill declares of it.

include(${root}/tools/sbom.cmake) # the licence list

# The components that each kind of file must carry, and the licences of what its programs
# take from each: "<regular expression of the Debian package's name>=<licence>,...". The Linux
# archives carry musl and libgcc (its start files, at least), the zip MinGW-w64's runtime and
# its GCC's libgcc, the packages glibc's start files and libgcc. Some machines' programs take
# more: ARM's memcpy from musl, and on aarch64 and riscv64 libgcc's 128-bit float.
set(gcc "GPL-3.0-or-later WITH GCC-exception-3.1")
set(soft_fp LicenseRef-LGPL-2.1-or-later-WITH-soft-fp-link-exception)
set(carried_linux "^musl-dev$=MIT,LicenseRef-musl-public-domain"
                  "^libgcc-[0-9]+-dev(-@ARCH@-cross)?$=${gcc}")
set(carried_armhf "^musl-dev$=BSD-2-Clause")
set(carried_arm64 "^libgcc-[0-9]+-dev-arm64-cross$=${soft_fp}")
set(carried_riscv64 "^libgcc-[0-9]+-dev-riscv64-cross$=${soft_fp}")
set(carried_windows
    "^mingw-w64-x86-64-dev$=ZPL-2.1,LicenseRef-mingw-w64-public-domain,LicenseRef-mingw-w64-Lucent,LicenseRef-mingw-w64-Keith-Marshall"
    "^gcc-mingw-w64-x86-64-posix$=${gcc}")
set(carried_package "^libc6-dev$=LicenseRef-LGPL-2.1-or-later-WITH-glibc-link-exception"
                    "^libgcc-[0-9]+-dev$=${gcc}")

# The binary release files: "<file>=<where the parts before unpacked it>=<kind>=<arch>=<suite
# of its components>", the arch and the suite for a Linux archive only.
set(shipments "${deb}=${scratch}/deb=package==installed" "${rpm}=${scratch}/rpm=package==installed"
              "reports-${version}-windows-x86_64.zip=${scratch}/windows=windows==installed")
foreach(machine IN LISTS machines)
    reports_linux_machine(${machine} m)
    list(APPEND shipments "reports-${version}-linux-${machine}.tar.gz=${scratch}/${machine}=linux=\
${m_arch}=${m_suite}")
endforeach()

set(sbom "${dist}/reports-${version}.spdx.json")
if(NOT EXISTS "${sbom}")
    return() # the listing names what is missing
endif()
file(READ "${sbom}" json)
string(JSON spdx ERROR_VARIABLE error GET "${json}" spdxVersion)
if(error OR NOT spdx STREQUAL "SPDX-2.3")
    fail("${sbom} is not an SPDX 2.3 document: ${error}")
    return()
endif()

# Sets <var> to the indices of the document's array <array>.
function(indices var array)
    set(${var} "" PARENT_SCOPE)
    string(JSON count ERROR_VARIABLE error LENGTH "${json}" ${array})
    if(NOT error AND count GREATER 0)
        math(EXPR last "${count} - 1")
        set(list)
        foreach(i RANGE ${last})
            list(APPEND list ${i})
        endforeach()
        set(${var} "${list}" PARENT_SCOPE)
    endif()
endfunction()

# Every identifier, and what each names: element_<id>, its JSON.
set(ids SPDXRef-DOCUMENT)
set(refs)
indices(extracted hasExtractedLicensingInfos)
foreach(i IN LISTS extracted)
    string(JSON ref GET "${json}" hasExtractedLicensingInfos ${i} licenseId)
    string(JSON text ERROR_VARIABLE error GET "${json}" hasExtractedLicensingInfos ${i}
           extractedText)
    if(error OR text STREQUAL "")
        fail("the bill of materials has no text of ${ref}")
    endif()
    list(APPEND refs ${ref})
endforeach()
set(packages)
set(files)
foreach(array IN ITEMS packages files)
    indices(items ${array})
    foreach(i IN LISTS items)
        string(JSON item GET "${json}" ${array} ${i})
        string(JSON id GET "${item}" SPDXID)
        if(id IN_LIST ids)
            fail("the bill of materials has two elements ${id}")
        endif()
        list(APPEND ids ${id})
        list(APPEND ${array} ${id})
        set(element_${id} "${item}")
    endforeach()
endforeach()

# A licence expression: identifiers of the list or of the texts carried, each optionally WITH an
# exception of the list, joined by AND and OR, in balanced parentheses.
file(READ "${REPORTS_SPDX_LICENCES}" list)
string(REGEX MATCHALL "\"licenseId\": *\"[^\"]+\"" licence_ids "${list}")
list(TRANSFORM licence_ids REPLACE "^.*\"([^\"]+)\"$" "\\1")
file(READ "${REPORTS_SPDX_EXCEPTIONS}" list)
string(REGEX MATCHALL "\"licenseExceptionId\": *\"[^\"]+\"" exception_ids "${list}")
list(TRANSFORM exception_ids REPLACE "^.*\"([^\"]+)\"$" "\\1")
function(check_expression what expression)
    if(expression MATCHES "^(NOASSERTION|NONE)$")
        return()
    endif()
    string(REPLACE "(" " ( " tokens "${expression}")
    string(REPLACE ")" " ) " tokens "${tokens}")
    string(REGEX MATCHALL "[^ ]+" tokens "${tokens}")
    set(depth 0)
    set(expect operand)
    foreach(token IN LISTS tokens)
        if(expect STREQUAL "operand" AND token STREQUAL "(")
            math(EXPR depth "${depth} + 1")
        elseif(expect STREQUAL "operand" AND (token IN_LIST licence_ids OR token IN_LIST refs))
            set(expect operator)
        elseif(expect STREQUAL "exception" AND token IN_LIST exception_ids)
            set(expect operator)
        elseif(expect STREQUAL "operator" AND token STREQUAL "WITH")
            set(expect exception)
        elseif(expect STREQUAL "operator" AND token MATCHES "^(AND|OR)$")
            set(expect operand)
        elseif(expect STREQUAL "operator" AND token STREQUAL ")" AND depth GREATER 0)
            math(EXPR depth "${depth} - 1")
        else()
            fail("${what}: [${expression}] is not an SPDX licence expression of the list "
                 "${REPORTS_SPDX_LICENCES}, at '${token}'")
            set(failures ${failures} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    if(NOT expect STREQUAL "operator" OR NOT depth EQUAL 0)
        fail("${what}: [${expression}] is not a whole SPDX licence expression")
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

foreach(id IN LISTS packages files)
    foreach(field IN ITEMS licenseConcluded licenseDeclared)
        string(JSON expression ERROR_VARIABLE error GET "${element_${id}}" ${field})
        if(NOT error)
            check_expression("${id}'s ${field}" "${expression}")
        endif()
    endforeach()
endforeach()
foreach(id IN LISTS packages)
    string(JSON purpose ERROR_VARIABLE error GET "${element_${id}}" primaryPackagePurpose)
    if(error)
        fail("the bill of materials gives ${id} no primaryPackagePurpose")
    endif()
endforeach()

# Every relationship joins two elements; one element is described; what links to what.
indices(relationships relationships)
set(described)
foreach(i IN LISTS relationships)
    string(JSON from GET "${json}" relationships ${i} spdxElementId)
    string(JSON type GET "${json}" relationships ${i} relationshipType)
    string(JSON to GET "${json}" relationships ${i} relatedSpdxElement)
    foreach(end IN ITEMS "${from}" "${to}")
        if(NOT end IN_LIST ids)
            fail("the bill of materials relates ${from} ${type} ${to}, but has no ${end}")
        endif()
    endforeach()
    if(type STREQUAL "DESCRIBES" AND from STREQUAL "SPDXRef-DOCUMENT")
        list(APPEND described ${to})
    endif()
    list(APPEND ${type}_of_${from} ${to})
endforeach()
list(LENGTH described count)
if(NOT count EQUAL 1)
    fail("the bill of materials describes ${count} primary elements, not one: ${described}")
endif()

# The name of element <id>, or, for a file, its path.
function(element_name var id)
    string(JSON name ERROR_VARIABLE error GET "${element_${id}}" name)
    if(error)
        string(JSON name GET "${element_${id}}" fileName)
    endif()
    set(${var} "${name}" PARENT_SCOPE)
endfunction()

# dist/'s files: each with its sum, but the bill itself.
foreach(id IN LISTS packages)
    string(JSON file ERROR_VARIABLE error GET "${element_${id}}" packageFileName)
    if(NOT error)
        set(package_${file} ${id})
        string(JSON sum GET "${element_${id}}" checksums 0 checksumValue)
        set(sbom_sum_${file} ${sum})
    endif()
endforeach()
set(others ${present})
list(REMOVE_ITEM others reports-${version}.spdx.json SHA256SUMS)
foreach(file IN LISTS others)
    file(SHA256 "${dist}/${file}" actual)
    if(NOT sbom_sum_${file} STREQUAL actual)
        fail("the bill of materials names ${file} without its sum")
    endif()
endforeach()

# The component that <id> names: <prefix>_name and <prefix>_version, as the bill names it, and,
# as this machine finds it, <prefix>_found, the version of the package that supplies it, and
# <prefix>_notice, its copyright file: the installed package's, or that of the version in
# <suite>; both empty where the package is neither installed nor in the suite.
function(find_component prefix id suite)
    string(JSON name GET "${element_${id}}" name)
    string(JSON version GET "${element_${id}}" versionInfo)
    string(JSON purl GET "${element_${id}}" externalRefs 0 referenceLocator)
    string(REGEX MATCH "arch=([a-z0-9]+)" arch "${purl}")
    set(arch ${CMAKE_MATCH_1})
    set(qualified ${name}:${arch})
    if(arch STREQUAL "all")
        set(qualified ${name})
    endif()
    execute_process(COMMAND dpkg-query --show --showformat=\${Version} ${qualified}
                    OUTPUT_VARIABLE found RESULT_VARIABLE status ERROR_QUIET)
    set(notice "/usr/share/doc/${name}/copyright")
    if(NOT status EQUAL 0 AND NOT suite STREQUAL "installed")
        set(debs "${scratch}/debs/${name}-${arch}")
        reports_debian_fetch("${debs}" ${suite} ${arch} "${name}=${version}" RESULT why)
        set(found "")
        set(notice "")
        if(NOT why)
            file(GLOB deb "${debs}/*.deb")
            execute_process(COMMAND dpkg-deb --field "${deb}" Version OUTPUT_VARIABLE found
                            OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
            reports_unpack("${deb}" "${debs}/root")
            set(notice "${debs}/root/usr/share/doc/${name}/copyright")
        endif()
    endif()
    set(${prefix}_name ${name} PARENT_SCOPE)
    set(${prefix}_version "${version}" PARENT_SCOPE)
    set(${prefix}_found "${found}" PARENT_SCOPE)
    set(${prefix}_notice "${notice}" PARENT_SCOPE)
endfunction()

# carries(<what> <names> <patterns>) fails unless each of <patterns> matches one of <names>,
# and each name is matched.
function(carries what names patterns)
    set(unmatched ${names})
    foreach(pattern IN LISTS patterns)
        set(matched ${names})
        list(FILTER matched INCLUDE REGEX "${pattern}")
        list(LENGTH matched count)
        if(NOT count EQUAL 1)
            fail("${what} match ${pattern} ${count} times, not once")
        endif()
        list(FILTER unmatched EXCLUDE REGEX "${pattern}")
    endforeach()
    if(unmatched)
        fail("${what} hold beside what they must: ${unmatched}")
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

# Each binary file: its files and their sums; the components that its programs STATIC_LINK
# and its notices, as the table says, each the very version's copyright file.
foreach(shipment IN LISTS shipments)
    string(REPLACE "=" ";" shipment "${shipment}")
    list(GET shipment 0 file)
    list(GET shipment 1 dir)
    list(GET shipment 2 kind)
    list(GET shipment 3 arch)
    list(GET shipment 4 suite)
    set(id ${package_${file}})
    if(NOT id OR NOT IS_DIRECTORY "${dir}")
        continue()
    endif()
    file(GLOB_RECURSE inside LIST_DIRECTORIES false RELATIVE "${dir}" "${dir}/*")
    set(listed)
    set(linked)
    foreach(file_id IN LISTS CONTAINS_of_${id})
        element_name(path ${file_id})
        string(REGEX REPLACE "^[.]/" "" path "${path}")
        list(APPEND listed "${path}")
        string(JSON count LENGTH "${element_${file_id}}" checksums)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            string(JSON algorithm GET "${element_${file_id}}" checksums ${i} algorithm)
            string(JSON sum GET "${element_${file_id}}" checksums ${i} checksumValue)
            if(EXISTS "${dir}/${path}")
                file(${algorithm} "${dir}/${path}" actual)
                if(NOT actual STREQUAL sum)
                    fail("the bill of materials gives ${file}'s ${path} the wrong ${algorithm}")
                endif()
            endif()
        endforeach()
        list(APPEND linked ${STATIC_LINK_of_${file_id}})
        reports_program_path(program "${path}")
        if(kind STREQUAL "package" AND program)
            set(libraries)
            foreach(library IN LISTS DYNAMIC_LINK_of_${file_id})
                string(JSON name GET "${element_${library}}" name)
                list(APPEND libraries ${name})
            endforeach()
            if(NOT libraries STREQUAL "libc6")
                fail("${file}: the bill of materials has its ${path} DYNAMIC_LINK "
                     "[${libraries}], not libc6, the C library")
            endif()
        endif()
    endforeach()
    differ("the bill of materials' files of ${file}, beside what it holds" "${listed}" "${inside}")

    # What the file must carry.
    list(TRANSFORM carried_${kind} REPLACE "@ARCH@" "${arch}" OUTPUT_VARIABLE carried)
    list(TRANSFORM carried REPLACE "=.*$" "" OUTPUT_VARIABLE patterns)
    list(APPEND carried ${carried_${arch}})
    list(REMOVE_DUPLICATES linked)
    set(names)
    foreach(component IN LISTS linked)
        find_component(c ${component} ${suite})
        list(APPEND names ${c_name})
        # The licences of what its programs take from it.
        set(licences)
        foreach(entry IN LISTS carried)
            string(REGEX MATCH "^([^=]+)=(.*)$" entry "${entry}")
            string(REPLACE "," ";" terms "${CMAKE_MATCH_2}")
            if(c_name MATCHES "${CMAKE_MATCH_1}")
                list(APPEND licences ${terms})
            endif()
        endforeach()
        string(JSON concluded GET "${element_${component}}" licenseConcluded)
        string(REPLACE " AND " ";" concluded "${concluded}")
        differ("${file}: the licences that the bill of materials concludes of ${c_name}"
               "${concluded}" "${licences}")
        if(NOT c_found STREQUAL c_version)
            fail("${file}: the bill of materials names ${c_name} ${c_version}, but the "
                 "package that supplied it is ${c_found}")
        endif()
        file(GLOB notice "${dir}/*/licenses/${c_name}")
        if(EXISTS "${c_notice}" AND EXISTS "${notice}")
            file(SHA256 "${notice}" is)
            file(SHA256 "${c_notice}" should)
            if(NOT is STREQUAL should)
                fail("${file}: licenses/${c_name} is not the copyright file of ${c_name} "
                     "${c_version}")
            endif()
        endif()
    endforeach()
    carries("${file}: its linked components" "${names}" "${patterns}")
    if(NOT kind STREQUAL "package") # a package has its own copyright file, and ships no notices
        file(GLOB notices RELATIVE "${dir}" "${dir}/*/licenses/*")
        list(TRANSFORM notices REPLACE "^.*/" "")
        carries("${file}: its notices" "${notices}" "${patterns}")
    endif()
endforeach()

# The .rpm's License tag is what the bill declares of it.
if(EXISTS "${dist}/${rpm}" AND package_${rpm})
    execute_process(COMMAND rpm --query --package --queryformat "%{LICENSE}" "${dist}/${rpm}"
                    OUTPUT_VARIABLE tag COMMAND_ERROR_IS_FATAL ANY)
    string(JSON declared GET "${element_${package_${rpm}}}" licenseDeclared)
    if(NOT tag STREQUAL declared)
        fail("${rpm}: its License tag [${tag}] is not what the bill declares, [${declared}]")
    endif()
endif()
