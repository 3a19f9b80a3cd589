# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The bill of materials of a release, for the release driver (release.cmake):
#   reports_write_sbom(<sbom> <dist> <version> <scratch> <source> <file>=<tree>...)
# writes <sbom>, SPDX 2.3 JSON, created at SOURCE_DATE_EPOCH, of dist/'s files: the source
# archive <source>, and each binary <file>, whose programs were linked in build tree <tree>
# (which holds their link maps, <program>.map). It describes one primary element, the
# project, of which each file is a package; every file inside each binary file, with its sums;
# a package for each component, per architecture, that a link took a part of (reports_linked_
# components), which each program STATIC_LINKs; the C library that the dynamically linked ones
# DYNAMIC_LINK; and the text of each licence that the SPDX list lacks. Its namespace is a
# UUID of its whole content, so that the same document has the same name, and no other.
# <scratch> is a folder for unpacking the files.

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/components.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/release-files.cmake)

# The SPDX licence list that the document's expressions are checked against (Debian's reuse
# carries it), and its version.
file(GLOB REPORTS_SPDX_LICENCES /usr/lib/python3/dist-packages/reuse/resources/licenses.json)
file(GLOB REPORTS_SPDX_EXCEPTIONS /usr/lib/python3/dist-packages/reuse/resources/exceptions.json)

# A JSON string; a ; as \u003b, which the lists of JSON here keep whole.
function(reports_json_string var text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE ";" "\\u003b" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()

# An SPDX identifier: SPDXRef-<kind>-<text>, of letters, digits, . and -.
function(reports_spdx_id var kind text)
    string(REGEX REPLACE "[^A-Za-z0-9.-]" "-" text "${text}")
    set(${var} "SPDXRef-${kind}-${text}" PARENT_SCOPE)
endfunction()

# Sets <var> to the program's file name where <path> is a program, bin/<program> or
# <program>.exe, else to nothing.
function(reports_program_path var path)
    set(${var} "" PARENT_SCOPE)
    foreach(program IN LISTS REPORTS_PROGRAMS)
        if(path MATCHES "(^|/)bin/${program}$" OR path MATCHES "(^|/)${program}[.]exe$")
            get_filename_component(name "${path}" NAME)
            set(${var} "${name}" PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

function(reports_write_sbom sbom dist version scratch source)
    string(TIMESTAMP created "%Y-%m-%dT%H:%M:%SZ" UTC) # SOURCE_DATE_EPOCH, when it is set
    if(NOT REPORTS_SPDX_LICENCES)
        message(FATAL_ERROR "no SPDX licence list: install reuse, the Debian package")
    endif()
    file(READ "${REPORTS_SPDX_LICENCES}" list)
    string(JSON list_version GET "${list}" licenseListVersion)
    set(ours "2026 The reports authors")
    set(packages)
    set(files)
    set(relationships)
    set(components)
    set(copyrights)

    reports_json_string(version_json "${version}")
    set(project SPDXRef-Package-reports)
    list(APPEND packages "{ \"SPDXID\": \"${project}\", \"name\": \"reports\", \
\"versionInfo\": ${version_json}, \"supplier\": \"Organization: The reports authors\", \
\"downloadLocation\": \"NOASSERTION\", \"filesAnalyzed\": false, \
\"licenseConcluded\": \"MIT\", \"licenseDeclared\": \"MIT\", \"copyrightText\": \"${ours}\", \
\"primaryPackagePurpose\": \"APPLICATION\" }")
    list(APPEND relationships "DOCUMENT DESCRIBES ${project}")

    # The C library that the packages' programs are linked against, not a part of them.
    execute_process(COMMAND gcc -print-file-name=libc.so.6 OUTPUT_VARIABLE libc
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    file(REAL_PATH "${libc}" libc)
    reports_owner(libc "${libc}")

    reports_spdx_id(source_id Package "${source}")
    foreach(entry IN ITEMS "${source}=" ${ARGN})
        string(REGEX MATCH "^([^=]+)=(.*)$" entry "${entry}")
        set(file "${CMAKE_MATCH_1}")
        set(tree "${CMAKE_MATCH_2}")
        reports_spdx_id(id Package "${file}")
        file(SHA256 "${dist}/${file}" sum)
        if(file STREQUAL source)
            set(purpose SOURCE)
        elseif(file MATCHES "[.](deb|rpm)$")
            set(purpose INSTALL)
        else()
            set(purpose ARCHIVE)
        endif()
        list(APPEND relationships "${id} PACKAGE_OF ${project}")
        set(licences MIT)
        if(tree)
            list(APPEND relationships "${id} GENERATED_FROM ${source_id}")
            set(unpacked "${scratch}/${file}")
            reports_unpack("${dist}/${file}" "${unpacked}")
            file(GLOB_RECURSE inside LIST_DIRECTORIES false RELATIVE "${unpacked}" "${unpacked}/*")
            list(SORT inside)
            foreach(path IN LISTS inside)
                reports_spdx_id(file_id File "${file}/${path}")
                file(SHA1 "${unpacked}/${path}" sha1)
                file(SHA256 "${unpacked}/${path}" sha256)
                reports_program_path(program "${path}")
                set(type DOCUMENTATION)
                set(licence MIT)
                set(copyright "${ours}")
                if(path MATCHES "(^|/)licenses/")
                    set(type TEXT)
                    set(licence NOASSERTION)
                    set(copyright NOASSERTION)
                elseif(program)
                    set(type BINARY)
                    set(linked MIT)
                    reports_linked_components(parts "${tree}/${program}.map")
                    if(file MATCHES "[.](deb|rpm)$")
                        list(APPEND parts "${libc}|NOASSERTION|DYNAMIC_LINK")
                    endif()
                    foreach(part IN LISTS parts)
                        string(REPLACE "|" ";" fields "${part}")
                        list(GET fields 0 name)
                        list(GET fields 1 component_version)
                        list(GET fields 2 arch)
                        list(GET fields 3 distro)
                        list(GET fields 4 notice)
                        list(GET fields 5 part_licence)
                        set(link STATIC_LINK)
                        if(part MATCHES "[|]DYNAMIC_LINK$")
                            set(link DYNAMIC_LINK)
                        endif()
                        reports_spdx_id(component Package "${name}-${component_version}-${arch}")
                        if(NOT component IN_LIST components)
                            list(APPEND components ${component})
                            set(${component}_fields "${name}" "${component_version}" "${arch}"
                                                    "${distro}" "${notice}")
                            set(${component}_licences)
                        endif()
                        if(link STREQUAL "STATIC_LINK")
                            list(APPEND ${component}_licences "${part_licence}")
                            list(APPEND linked "${part_licence}")
                        endif()
                        list(APPEND relationships "${file_id} ${link} ${component}")
                    endforeach()
                    reports_conjunction(licence ${linked})
                    list(APPEND licences "${licence}")
                endif()
                reports_json_string(name_json "./${path}")
                reports_json_string(copyright_json "${copyright}")
                list(APPEND files "{ \"SPDXID\": \"${file_id}\", \"fileName\": ${name_json}, \
\"fileTypes\": [ \"${type}\" ], \"checksums\": [ \
{ \"algorithm\": \"SHA1\", \"checksumValue\": \"${sha1}\" }, \
{ \"algorithm\": \"SHA256\", \"checksumValue\": \"${sha256}\" } ], \
\"licenseConcluded\": \"${licence}\", \"copyrightText\": ${copyright_json} }")
                list(APPEND relationships "${id} CONTAINS ${file_id}")
            endforeach()
        endif()
        reports_conjunction(licence ${licences})
        reports_json_string(name_json "${file}")
        list(
            APPEND
            packages
            "{ \"SPDXID\": \"${id}\", \"name\": ${name_json}, \
\"packageFileName\": ${name_json}, \"versionInfo\": ${version_json}, \
\"supplier\": \"Organization: The reports authors\", \"downloadLocation\": \"NOASSERTION\", \
\"filesAnalyzed\": false, \"checksums\": [ { \"algorithm\": \"SHA256\", \"checksumValue\": \"${sum}\" } ], \
\"licenseConcluded\": \"${licence}\", \"licenseDeclared\": \"MIT\", \
\"copyrightText\": \"${ours}\", \"primaryPackagePurpose\": \"${purpose}\" }")
    endforeach()

    # The components, each with what its links took, and what its copyright file declares.
    set(references)
    foreach(component IN LISTS components)
        list(GET ${component}_fields 0 name)
        list(GET ${component}_fields 1 component_version)
        list(GET ${component}_fields 2 arch)
        list(GET ${component}_fields 3 distro)
        list(GET ${component}_fields 4 notice)
        reports_conjunction(concluded ${${component}_licences})
        reports_component_declared(declared ${name} "${notice}")
        reports_component_copyright(copyright "${notice}")
        list(APPEND copyrights "${notice}")
        string(REGEX MATCHALL "LicenseRef-[A-Za-z0-9.-]+" refs "${concluded} ${declared}")
        list(APPEND references ${refs})
        # A package URL's version escapes what is not a letter, digit or one of .-_~.
        string(REPLACE "+" "%2B" purl_version "${component_version}")
        string(REPLACE ":" "%3A" purl_version "${purl_version}")
        set(refs "{ \"referenceCategory\": \"PACKAGE-MANAGER\", \"referenceType\": \"purl\", \
\"referenceLocator\": \"pkg:deb/debian/${name}@${purl_version}?arch=${arch}&distro=${distro}\" }")
        reports_component_cpe(cpe ${name} "${component_version}")
        if(cpe)
            string(APPEND refs ", { \"referenceCategory\": \"SECURITY\", \
\"referenceType\": \"cpe23Type\", \"referenceLocator\": \"${cpe}\" }")
        endif()
        reports_json_string(component_version_json "${component_version}")
        reports_json_string(copyright_json "${copyright}")
        list(
            APPEND
            packages
            "{ \"SPDXID\": \"${component}\", \"name\": \"${name}\", \
\"versionInfo\": ${component_version_json}, \"supplier\": \"Organization: Debian\", \
\"downloadLocation\": \"NOASSERTION\", \"filesAnalyzed\": false, \
\"licenseConcluded\": \"${concluded}\", \"licenseDeclared\": \"${declared}\", \
\"copyrightText\": ${copyright_json}, \"externalRefs\": [ ${refs} ], \
\"primaryPackagePurpose\": \"LIBRARY\" }")
    endforeach()

    # The text of each licence that the SPDX list lacks.
    set(extracted)
    list(REMOVE_DUPLICATES references)
    list(SORT references)
    foreach(reference IN LISTS references)
        reports_licence_text(text ${reference} ${copyrights})
        reports_json_string(text "${text}")
        string(REGEX REPLACE "^LicenseRef-" "" name "${reference}")
        list(APPEND extracted "{ \"licenseId\": \"${reference}\", \"name\": \"${name}\", \
\"extractedText\": ${text} }")
    endforeach()

    set(links)
    foreach(relationship IN LISTS relationships)
        string(REPLACE " " ";" relationship "${relationship}")
        list(GET relationship 0 from)
        list(GET relationship 1 type)
        list(GET relationship 2 to)
        string(REGEX REPLACE "^DOCUMENT$" "SPDXRef-DOCUMENT" from "${from}")
        list(APPEND links "{ \"spdxElementId\": \"${from}\", \"relationshipType\": \"${type}\", \
\"relatedSpdxElement\": \"${to}\" }")
    endforeach()
    foreach(part IN ITEMS packages files links extracted)
        list(JOIN ${part} ",\n    " ${part})
    endforeach()
    set(document
        "{
  \"spdxVersion\": \"SPDX-2.3\",
  \"dataLicense\": \"CC0-1.0\",
  \"SPDXID\": \"SPDXRef-DOCUMENT\",
  \"name\": \"reports-${version}\",
  \"documentNamespace\": \"urn:uuid:@NAMESPACE@\",
  \"creationInfo\": {
    \"created\": \"${created}\",
    \"creators\": [ \"Organization: The reports authors\", \"Tool: reports-release-${version}\" ],
    \"licenseListVersion\": \"${list_version}\",
    \"comment\": \"SBOM type: Build. Made by tools/release.cmake from the link maps of the programs that it built and tested.\"
  },
  \"packages\": [
    ${packages}
  ],
  \"files\": [
    ${files}
  ],
  \"hasExtractedLicensingInfos\": [
    ${extracted}
  ],
  \"relationships\": [
    ${links}
  ]
}
")
    # The same content gives the same name, and any change another.
    string(UUID namespace NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME "${document}" TYPE
           SHA1)
    string(REPLACE "@NAMESPACE@" "${namespace}" document "${document}")
    file(WRITE "${sbom}" "${document}")
endfunction()
