# SPDX-FileCopyrightText: 2026 The reports authors
# SPDX-License-Identifier: MIT
#
# The plants that keep the checks of CI's steps and of the case table's tests failing, each
# run by plant.cmake on a copy of the tree, a test each (tests/CMakeLists.txt). A plant is a
# line:
#   reports_plant(<name> <file> <from> <to> <message> <run>... [REQUIRES locale|perl])
# which replaces <from>, text that must be in <file>, by <to> in the copy, and runs <run>
# there, which must fail and say <message> (spacing aside); REQUIRES names what must be
# installed for the plant to tell, without which its test is skipped. <run> is one of:
#   ci             tests/check-ci.sh on the copy
#   cases          the cases' registration for a made-up program, credit, in a project of its
#                  own (tests/add-cases.cmake, and the copy's tests/cases.cmake)
#   test <name>    the same, then its test <name>
set(REPORTS_PLANTS)

function(reports_plant name file from to message)
    cmake_parse_arguments(PARSE_ARGV 5 plant "" "REQUIRES" "")
    foreach(field IN ITEMS file from to message)
        set(REPORTS_PLANT_${name}_${field} "${${field}}" PARENT_SCOPE)
    endforeach()
    set(REPORTS_PLANT_${name}_run "${plant_UNPARSED_ARGUMENTS}" PARENT_SCOPE)
    set(REPORTS_PLANT_${name}_requires "${plant_REQUIRES}" PARENT_SCOPE)
    set(REPORTS_PLANTS ${REPORTS_PLANTS} ${name} PARENT_SCOPE)
endfunction()

set(cannot_take "does not take the step")

# A step of .ci/run dropped, weakened, or where it may not run; its options, its exits and its
# functions outside the steps; a failure ignored.
reports_plant(
    ci.rebuild-dropped
    .ci/run
    [[ verify --rebuild --keyring]]
    [[ verify --keyring]]
    [=[.ci/run does not take the step [(cd "$one" && python3 tools/release verify --rebuild --keyring "$scratch/keyring.gpg")]]=]
    ci)
reports_plant(ci.errexit-weakened .ci/run "set -euo pipefail\n" "set -eu\n"
              ".ci/run ${cannot_take} [set -euo pipefail]" ci)
reports_plant(ci.step-in-condition .ci/run "\ntools/check\n"
              "\nif false; then\n    tools/check\nfi\n" ".ci/run ${cannot_take} [tools/check]" ci)
reports_plant(ci.step-dropped .ci/run "\ntools/check\n" "\n" ".ci/run ${cannot_take} [tools/check]"
              ci)
reports_plant(
    ci.step-out-of-order .ci/run "git clone --quiet . \"$one\"\ngit clone --quiet . \"$other\"\n"
    "git clone --quiet . \"$other\"\ngit clone --quiet . \"$one\"\n"
    ".ci/run ${cannot_take} [git clone --quiet . \"$other\"]" ci)
reports_plant(ci.errexit-off .ci/run "\ntools/check\n" "\nset +e\ntools/check\n"
              ".ci/run: [set +e] steers the script outside the steps of tests/ci-steps.txt" ci)
reports_plant(ci.exit-early .ci/run "\ntools/check\n" "\nexit 0\ntools/check\n"
              ".ci/run: [exit 0] steers the script outside the steps" ci)
reports_plant(ci.section-deleted tests/ci-steps.txt "\n[tools/check]\n" "\n"
              "tests/ci-steps.txt has no section [tools/check], whose steps it must hold" ci)
reports_plant(ci.exit-joined .ci/run "\ntools/check\n" "\ntrue && exit 0\ntools/check\n"
              ".ci/run: [true && exit 0] steers the script outside the steps" ci)
reports_plant(ci.step-shadowed .ci/run "\ntools/check\n" "\npython3() {\n    :\n}\ntools/check\n"
              ".ci/run: [function python3 () ] steers the script outside the steps" ci)
reports_plant(
    ci.failure-ignored
    .ci/run
    [[mkdir -m 700 "$GNUPGHOME"]]
    [[mkdir -m 700 "$GNUPGHOME" || :]]
    [=[.ci/run ignores a failure outside the steps of tests/ci-steps.txt: [mkdir -m 700 "$GNUPGHOME" || :]]=]
    ci)
reports_plant(
    ci.failure-negated
    .ci/run
    [[mkdir -m 700 "$GNUPGHOME"]]
    [[! mkdir -m 700 "$GNUPGHOME"]]
    [=[.ci/run ignores a failure outside the steps of tests/ci-steps.txt: [! mkdir -m 700 "$GNUPGHOME"]]=]
    ci)
# A checker of tools/check weakened, or put where it does not run.
reports_plant(
    ci.checker-weakened tools/check " --dry-run --Werror" " --dry-run"
    "tools/check ${cannot_take} [files '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror]"
    ci)
reports_plant(
    ci.checker-in-function tools/check "\nreuse lint --quiet\n"
    "\nlint() {\n    reuse lint --quiet\n}\n" "tools/check ${cannot_take} [reuse lint --quiet]" ci)
# A workflow deleted from CMakePresets.json.
reports_plant(
    ci.workflow-deleted
    CMakePresets.json
    [[
    {
      "name": "sanitize",
      "steps": [
        { "type": "configure", "name": "sanitize" },
        { "type": "build", "name": "sanitize" },
        { "type": "test", "name": "sanitize" }
      ]
    },]]
    ""
    "CMakePresets.json's workflows [clang default linux windows windows-i686] are not those of tests/workflows.txt [clang default linux sanitize windows windows-i686]"
    ci)

# A case of the table that is no test, left out where the cases are added, or not listed.
set(no_test "the case table's cases")
reports_plant(
    cases.case-dropped tests/add-cases.cmake "    foreach(case IN LISTS REPORTS_CASES)\n"
    "    list(REMOVE_ITEM REPORTS_CASES locale)\n    foreach(case IN LISTS REPORTS_CASES)\n"
    "${no_test} [locale] are no tests of credit" cases)
reports_plant(
    cases.case-unlisted
    tests/cases.cmake
    [[
    set(REPORTS_CASES ${REPORTS_CASES} ${name} PARENT_SCOPE)
]]
    [[
    if(NOT name STREQUAL "plain")
        set(REPORTS_CASES ${REPORTS_CASES} ${name} PARENT_SCOPE)
    endif()
]]
    "${no_test} [plain] are no tests of credit"
    cases)
# A case skipped for the lack of what is there, or by the runner, where nothing is lacking.
set(skipped "the test is skipped for the lack of")
reports_plant(
    cases.locale-lacking-claimed tests/add-cases.cmake "    reports_czech_locale(locale)\n"
    "    set(locale)\n" "${skipped} locale, yet the locale cs_CZ.UTF-8 is installed" test
    credit.locale REQUIRES locale)
reports_plant(
    cases.perl-lacking-claimed tests/add-cases.cmake "find_program(PERL perl)"
    "find_program(PERL perl-nowhere)" "${skipped} perl, yet perl is installed" test
    credit.stdout-messages REQUIRES perl)
reports_plant(
    cases.runner-skips
    tests/run-case.cmake
    [[
set(case REPORTS_CASE_${CASE})
]]
    [[
set(case REPORTS_CASE_${CASE})
message("skipped: nothing is lacking")
return()
]]
    "skipped: nothing is lacking"
    test
    credit.plain)
