# The case check (gtest_cases_check.cmake) against a stand-in binary that lists a fixed set of cases:
# each row is a file of entries as ctest would read it, the outcome the check must give, and texts its
# output must hold. Run as `cmake -DCHECK=<check script> -DWORK=<empty folder> -P` this script.
cmake_policy(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/listing.txt" [[A.
  one
  two
  DISABLED_three
P/S.  # TypeParam = int
  Case/0  # GetParam() = 1
  Case/1  # GetParam() = 2
B.
  c1
  c2
  x
]])
file(WRITE "${WORK}/lists.sh" "#!/bin/sh\ncat '${WORK}/listing.txt'\n")
file(WRITE "${WORK}/cannot_list.sh" "#!/bin/sh\nexit 3\n")
file(CHMOD "${WORK}/lists.sh" "${WORK}/cannot_list.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# row(<name> PASS|FAIL <entries> <text>...): @EXE@ in the entries stands for the stand-in binary.
function(row name outcome entries)
  set(program "${WORK}/lists.sh")
  if(name MATCHES "^cannot_list")
    set(program "${WORK}/cannot_list.sh")
  endif()
  string(REPLACE "@EXE@" "\"${program}\"" entries "${entries}")
  file(WRITE "${WORK}/${name}.cmake" "${entries}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DTARGET=stand_in "-DEXECUTABLE=${program}"
                          "-DENTRIES=${WORK}/${name}.cmake" -P "${CHECK}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  if(status EQUAL 0)
    set(got PASS)
  else()
    set(got FAIL)
  endif()
  set(wrong "")
  if(NOT got STREQUAL outcome)
    list(APPEND wrong "gave ${got}, not ${outcome}")
  endif()
  foreach(text IN LISTS ARGN)
    string(FIND "${out}" "${text}" at)
    if(at EQUAL -1)
      list(APPEND wrong "says nothing of \"${text}\"")
    endif()
  endforeach()
  if(wrong)
    list(JOIN wrong "; " wrong)
    set_property(GLOBAL APPEND PROPERTY failures "${name}: ${wrong}\n${out}")
  endif()
endfunction()

row(each_once PASS [[
add_test(e1 @EXE@ --gtest_filter=A.*)
add_test(e2 @EXE@ --gtest_filter=P/S.*)
add_test(e3 @EXE@ --gtest_filter=B.c1:B.c2:B.x)
]] "each of the 7 cases runs in exactly one of the 3 entries")
row(suite_in_no_entry FAIL [[
add_test(e1 @EXE@ --gtest_filter=A.*)
add_test(e2 @EXE@ --gtest_filter=B.*)
]] "Cases that run in no entry (2)" "P/S.Case/0" "P/S.Case/1")
row(case_in_two_entries FAIL [[
add_test(e1 @EXE@ --gtest_filter=A.*:P/S.*)
add_test(e2 @EXE@ --gtest_filter=B.*)
add_test(e3 @EXE@ --gtest_filter=B.x)
]] "Cases that run in more than one entry (1)" "B.x (in e2, e3)")
row(a_pattern_twice_in_one_entry_runs_once PASS [[
add_test(e1 @EXE@ --gtest_filter=A.*:A.one:*)
]] "each of the 7 cases")
row(negative_patterns PASS [[
add_test(e1 @EXE@ --gtest_filter=*-A.*:B.c?)
add_test(e2 @EXE@ --gtest_filter=A.*)
add_test(e3 @EXE@ --gtest_filter=B.c1:B.c2)
]] "each of the 7 cases")
row(a_negative_pattern_leaves_a_case_out FAIL [[
add_test(e1 @EXE@ --gtest_filter=*-B.x)
]] "Cases that run in no entry (1)" "B.x")
row(empty_positive_is_everything PASS [[
add_test(e1 @EXE@ --gtest_filter=-A.*)
add_test(e2 @EXE@ --gtest_filter=A.o*:A.t?o)
]] "each of the 7 cases")
row(a_question_mark_is_one_character FAIL [[
add_test(e1 @EXE@ --gtest_filter=A.*:P/S.*:B.??)
]] "Cases that run in no entry (1)" "B.x")
row(no_filter_runs_every_case FAIL [[
add_test(e1 @EXE@)
add_test(e2 @EXE@ --gtest_filter=B.x)
]] "B.x (in e1, e2)")
row(the_last_filter_holds FAIL [[
add_test(e1 @EXE@ --gtest_filter=B.* --gtest_filter=A.*:P/S.*)
]] "Cases that run in no entry (3)" "B.c1" "B.c2" "B.x")
row(a_listing_entry_runs_nothing FAIL [[
add_test(e1 @EXE@ --gtest_list_tests)
add_test(e2 @EXE@ --gtest_filter=A.*:P/S.*)
]] "Cases that run in no entry (3)")
row(a_disabled_entry_runs_nothing FAIL [[
add_test(e1 @EXE@ --gtest_filter=*)
set_tests_properties(e1 PROPERTIES LABELS x DISABLED TRUE)
add_test(e2 @EXE@ --gtest_filter=A.*:P/S.*)
]] "Cases that run in no entry (3)")
row(another_program_runs_none_of_the_cases FAIL [[
add_test(e1 /bin/true --gtest_filter=*)
add_test(e2 @EXE@ --gtest_filter=A.*:P/S.*)
]] "Cases that run in no entry (3)")
row(a_disabled_case_runs_when_asked FAIL [[
add_test(e1 @EXE@ --gtest_filter=* --gtest_also_run_disabled_tests)
add_test(e2 @EXE@ --gtest_filter=A.DISABLED_three --gtest_also_run_disabled_tests)
]] "A.DISABLED_three (in e1, e2)")
row(no_entry_at_all FAIL "" "Cases that run in no entry (7)")
row(cannot_list FAIL [[
add_test(e1 @EXE@)
]] "cannot list its cases")

get_property(failures GLOBAL PROPERTY failures)
if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
