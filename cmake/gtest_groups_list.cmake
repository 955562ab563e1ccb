# Lists the cases of a GoogleTest binary and writes the ctest entries of its suites into OUTPUT
# (see gtest_groups.cmake). Runs inside ctest, with TARGET, EXECUTABLE, OUTPUT, GROUP_SIZE, TIMEOUT,
# LABELS, ENVIRONMENT, LOCK, LOCKED_SUITES and WORKING_DIRECTORY set by the caller.
cmake_policy(VERSION 3.25)
execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0)
  # An entry that fails, so that a binary that cannot list its cases is never a silent pass; no list
  # is written, so the next run lists again.
  add_test("${TARGET}_cannot_list" "${EXECUTABLE}" --gtest_list_tests)
  set_tests_properties("${TARGET}_cannot_list" PROPERTIES LABELS "${LABELS}"
                      PASS_REGULAR_EXPRESSION "the listing of this binary failed when ctest started")
  return()
endif()

# The listing: a suite line ("Suite." or "Prefix/Suite.  # TypeParam = ..."), then its cases
# indented by two blanks ("Case" or "Case/0  # GetParam() = ...").
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE " +#.*$" "" line "${line}")
  if(line MATCHES "^  +(.+)$")
    if(suite STREQUAL "")
      continue()
    endif()
    list(APPEND "cases_${suite_id}" "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "${suite}" suite_id)
    list(APPEND suites "${suite}")
    set("suite_of_${suite_id}" "${suite}")
  else()
    # A line GoogleTest did not write (a library's diagnostic): not part of the listing.
    set(suite "")
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" suite_id)
  set(cases ${cases_${suite_id}})
  list(LENGTH cases count)
  if(count EQUAL 0)
    continue()
  endif()
  # The suite's own name, without an instantiation prefix, decides the lock.
  string(REGEX REPLACE "^.*/" "" base "${suite}")
  set(lock "")
  if(LOCK AND base IN_LIST LOCKED_SUITES)
    set(lock "RESOURCE_LOCK \"${LOCK}\"")
  endif()
  math(EXPR groups "(${count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
  math(EXPR size "(${count} + ${groups} - 1) / ${groups}")
  set(index 0)
  set(group 1)
  while(index LESS count)
    if(groups EQUAL 1)
      set(name "${suite}")
      set(filter "${suite}.*")
    else()
      set(name "${suite}#${group}")
      set(filter "")
      set(taken 0)
      while(taken LESS size AND index LESS count)
        list(GET cases ${index} case)
        if(filter STREQUAL "")
          set(filter "${suite}.${case}")
        else()
          string(APPEND filter ":${suite}.${case}")
        endif()
        math(EXPR taken "${taken} + 1")
        math(EXPR index "${index} + 1")
      endwhile()
    endif()
    if(groups EQUAL 1)
      set(index ${count})
    endif()
    string(APPEND script
      "add_test(\"${name}\" \"${EXECUTABLE}\" \"--gtest_filter=${filter}\" --gtest_brief=1)\n"
      "set_tests_properties(\"${name}\" PROPERTIES LABELS \"${LABELS}\" TIMEOUT ${TIMEOUT} "
      "WORKING_DIRECTORY \"${WORKING_DIRECTORY}\" ENVIRONMENT \"${ENVIRONMENT}\" ${lock})\n")
    math(EXPR group "${group} + 1")
  endwhile()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
