# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The bill of materials of a release, for the release driver (release.cmake):
#   reports_write_sbom(<sbom> <dist> <name> <file>=<components>...)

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
        list(
            APPEND
            packages
            "{ \"SPDXID\": \"${id}\", \"name\": \"${file}\", \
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
    file(
        WRITE "${sbom}"
        "{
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
