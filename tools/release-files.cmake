# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# What a release is made of, for the release driver (release.cmake), which makes it, and its
# verification (verify.cmake), which checks it: each name from its one source, the version
# and the programs from CMakeLists.txt, the languages from cmake/install.cmake, the machines
# from cmake/machines.cmake, the packages' machine from dpkg and uname.

# The value of set(<variable> ...) in <file>, without its comments, as a list.
function(reports_read_list var file variable)
    file(READ "${file}" text)
    if(NOT text MATCHES "\nset\\(${variable}([^)]*)\\)")
        message(FATAL_ERROR "${file} sets no ${variable}")
    endif()
    string(REGEX REPLACE "#[^\n]*" "" text "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "[^ \t\n]+" values "${text}")
    set(${var} ${values} PARENT_SCOPE)
endfunction()

function(reports_release_version var root)
    file(READ "${root}/CMakeLists.txt" lists)
    if(NOT lists MATCHES "project\\([^)]*VERSION ([0-9.]+)")
        message(FATAL_ERROR "no project(... VERSION ...) in CMakeLists.txt")
    endif()
    set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# The file names of the Debian package and the RPM, as CPack names them for this machine.
function(reports_release_packages deb_var rpm_var version)
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE deb_arch
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND uname -m OUTPUT_VARIABLE rpm_arch
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${deb_var} reports_${version}_${deb_arch}.deb PARENT_SCOPE)
    set(${rpm_var} reports-${version}-1.${rpm_arch}.rpm PARENT_SCOPE)
endfunction()

# Every file of dist/, sorted.
function(reports_release_files var root)
    include(${root}/cmake/machines.cmake)
    reports_release_version(version "${root}")
    reports_release_packages(deb rpm ${version})
    reports_linux_machine_names(machines)
    set(files ${deb} ${rpm} reports-${version}-windows-x86_64.zip reports-${version}.tar.gz
        reports-${version}.spdx.json SHA256SUMS)
    foreach(machine IN LISTS machines)
        list(APPEND files reports-${version}-linux-${machine}.tar.gz)
    endforeach()
    list(SORT files)
    set(${var} ${files} PARENT_SCOPE)
endfunction()

# The files that <kind> holds, sorted, beside those of licenses/: bin/<program> and the man
# pages for a Linux archive (linux), <program>.exe for the Windows one (windows), and what is
# installed under usr/ for the packages (package); LICENSE and README.md in an archive.
function(reports_release_members var root kind)
    reports_read_list(programs "${root}/CMakeLists.txt" REPORTS_PROGRAMS)
    reports_read_list(languages "${root}/cmake/install.cmake" REPORTS_MAN_LANGUAGES)
    set(members)
    if(kind STREQUAL "windows")
        list(TRANSFORM programs APPEND .exe OUTPUT_VARIABLE members)
    else()
        list(TRANSFORM programs PREPEND bin/ OUTPUT_VARIABLE members)
        foreach(dir IN ITEMS "" ${languages})
            string(REGEX REPLACE "^(.+)$" "\\1/" dir "${dir}")
            foreach(program IN LISTS programs)
                list(APPEND members share/man/${dir}man1/${program}.1.gz)
            endforeach()
            list(APPEND members share/man/${dir}man7/reports.7.gz)
        endforeach()
    endif()
    if(kind STREQUAL "package")
        list(APPEND members share/doc/reports/copyright share/doc/reports/changelog.gz)
    else()
        list(APPEND members LICENSE README.md)
    endif()
    list(SORT members)
    set(${var} ${members} PARENT_SCOPE)
endfunction()

# A JSON string.
function(reports_json_string var text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Writes the bill of materials <sbom>, SPDX 2.3 JSON, created at SOURCE_DATE_EPOCH: a package
# for each <file>=<components>, with its SHA-256 sum, and a package for each component
# ("<name> <version> <copyright>", separated by |) that the file contains, with its licence
# (reports_package_licence).
function(reports_write_sbom sbom dist version)
    string(TIMESTAMP created "%Y-%m-%dT%H:%M:%SZ" UTC) # SOURCE_DATE_EPOCH, when it is set
    set(packages)
    set(relationships)
    set(components)
    set(sums "")
    foreach(entry IN LISTS ARGN)
        string(FIND "${entry}" "=" at)
        string(SUBSTRING "${entry}" 0 ${at} file)
        math(EXPR at "${at} + 1")
        string(SUBSTRING "${entry}" ${at} -1 contained)
        file(SHA256 "${dist}/${file}" sum)
        string(APPEND sums "${sum}${file}")
        string(MAKE_C_IDENTIFIER "${file}" id)
        string(REPLACE "_" "-" id "SPDXRef-File-${id}")
        set(licences MIT)
        string(REPLACE "|" ";" contained "${contained}")
        foreach(component IN LISTS contained)
            string(REGEX MATCH "^([^ ]+) ([^ ]+) " component "${component}")
            set(name "${CMAKE_MATCH_1}")
            set(component_version "${CMAKE_MATCH_2}")
            reports_package_licence(component_licence ${name})
            string(MAKE_C_IDENTIFIER "${name}-${component_version}" component_id)
            string(REPLACE "_" "-" component_id "SPDXRef-Package-${component_id}")
            if(NOT component_id IN_LIST components)
                list(APPEND components ${component_id})
                reports_json_string(json_version "${component_version}")
                list(APPEND packages "{ \"SPDXID\": \"${component_id}\", \"name\": \"${name}\", \
\"versionInfo\": ${json_version}, \"supplier\": \"Organization: Debian\", \
\"downloadLocation\": \"NOASSERTION\", \"filesAnalyzed\": false, \
\"licenseConcluded\": \"${component_licence}\", \"licenseDeclared\": \"${component_licence}\", \
\"copyrightText\": \"NOASSERTION\", \"primaryPackagePurpose\": \"LIBRARY\" }")
            endif()
            list(APPEND relationships "{ \"spdxElementId\": \"${id}\", \
\"relationshipType\": \"CONTAINS\", \"relatedSpdxElement\": \"${component_id}\" }")
            list(APPEND licences "${component_licence}")
        endforeach()
        list(REMOVE_DUPLICATES licences)
        list(JOIN licences " AND " licence)
        list(APPEND packages "{ \"SPDXID\": \"${id}\", \"name\": \"${file}\", \
\"packageFileName\": \"${file}\", \"versionInfo\": \"${version}\", \
\"supplier\": \"Organization: The reports authors\", \"downloadLocation\": \"NOASSERTION\", \
\"filesAnalyzed\": false, \"checksums\": [ { \"algorithm\": \"SHA256\", \"checksumValue\": \"${sum}\" } ], \
\"licenseConcluded\": \"${licence}\", \"licenseDeclared\": \"MIT\", \
\"copyrightText\": \"NOASSERTION\" }")
        list(APPEND relationships "{ \"spdxElementId\": \"SPDXRef-DOCUMENT\", \
\"relationshipType\": \"DESCRIBES\", \"relatedSpdxElement\": \"${id}\" }")
    endforeach()
    # The same files give the same name to the document.
    string(UUID namespace NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME "${sums}" TYPE SHA1)
    list(JOIN packages ",\n    " packages)
    list(JOIN relationships ",\n    " relationships)
    file(WRITE "${sbom}" "{
  \"spdxVersion\": \"SPDX-2.3\",
  \"dataLicense\": \"CC0-1.0\",
  \"SPDXID\": \"SPDXRef-DOCUMENT\",
  \"name\": \"reports-${version}\",
  \"documentNamespace\": \"urn:uuid:${namespace}\",
  \"creationInfo\": { \"created\": \"${created}\", \"creators\": [ \"Tool: reports tools/release.cmake\" ] },
  \"hasExtractedLicensingInfos\": [
    { \"licenseId\": \"LicenseRef-public-domain\", \"name\": \"public domain\",
      \"extractedText\": \"The parts that the package's copyright file says are in the public domain.\" }
  ],
  \"packages\": [
    ${packages}
  ],
  \"relationships\": [
    ${relationships}
  ]
}
")
endfunction()
