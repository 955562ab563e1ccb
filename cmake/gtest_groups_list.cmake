# Adds the ctest entries of a GoogleTest binary's suites (see gtest_groups.cmake). Runs inside ctest,
# with TARGET, EXECUTABLE, OUTPUT, SETTINGS, GROUP_SIZE, TIMEOUT, LABELS, ENVIRONMENT,
# OWN_ENTRY_SUITES, TOGETHER, SHARDS, APART_SUITES, WEIGHTS, WORKING_DIRECTORY and CMAKE_BIN set by the
# caller.
# The entries are written into OUTPUT, which is written again only when the binary, its settings or
# this script are newer than it.
cmake_policy(VERSION 3.25)

# One entry, `name`, of the cases `filter` picks out, appended to `script` and `names`. GoogleTest's
# full output, not its brief one: every case is named as it starts, so a case that aborts, crashes or
# hangs until the time limit is named by the last line of the entry's output.
macro(talvio_gtest_add_entry)
  string(APPEND script
    "add_test(\"${name}\" \"${EXECUTABLE}\" \"--gtest_filter=${filter}\")\n"
    "set_tests_properties(\"${name}\" PROPERTIES LABELS \"${LABELS}\" TIMEOUT ${TIMEOUT} "
    "WORKING_DIRECTORY \"${WORKING_DIRECTORY}\" ENVIRONMENT \"${ENVIRONMENT}\")\n")
  list(APPEND names "${name}")
endmacro()

# The suites that run together (`together`, in the binary's order), dealt out to SHARDS runs whose
# entries are appended to the caller's `script` and `names`. Each run holds whole suites, so that a
# suite's cases keep the order and the neighbours they have in a process of their own, and a suite
# runs after others from all over the binary (what a suite leaves reaches the later suites of its own
# run only). A suite's run is picked by the hash of its name alone, so that a suite added, removed or
# renamed moves no other. The long suites, whose times WEIGHTS declares, are spread first instead,
# longest first, each to the run with the least declared time so far: they stand close together in
# the binary, and by the hash alone a few of them make one run twice as long as the mean. A time
# declared for a suite that does not run together makes a failing entry, so that a renamed long suite
# is not silently left to the hash.
function(talvio_gtest_deal_together)
  set(weighed "")
  set(unknown "")
  foreach(weight IN LISTS WEIGHTS)
    if(NOT weight MATCHES "^(.+)=([0-9]+)$")
      list(APPEND unknown "${weight} (not Suite=seconds)")
    elseif(NOT CMAKE_MATCH_1 IN_LIST together)
      list(APPEND unknown "${CMAKE_MATCH_1}")
    else()
      # Sorted below longest first, and by name among equal times.
      math(EXPR key "1000000 - ${CMAKE_MATCH_2}")
      list(APPEND weighed "${key} ${CMAKE_MATCH_2} ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(SORT weighed COMPARE NATURAL)
  set(shard 0)
  while(shard LESS SHARDS)
    set("load_${shard}" 0)
    math(EXPR shard "${shard} + 1")
  endwhile()
  set(weighed_suites "")
  set(weighed_shards "")
  foreach(weight IN LISTS weighed)
    string(REGEX MATCH "^[0-9]+ ([0-9]+) (.+)$" weight "${weight}")
    set(least 0)
    set(shard 1)
    while(shard LESS SHARDS)
      if(load_${shard} LESS load_${least})
        set(least ${shard})
      endif()
      math(EXPR shard "${shard} + 1")
    endwhile()
    math(EXPR "load_${least}" "${load_${least}} + ${CMAKE_MATCH_1}")
    list(APPEND weighed_suites "${CMAKE_MATCH_2}")
    list(APPEND weighed_shards ${least})
  endforeach()
  foreach(suite IN LISTS together)
    list(FIND weighed_suites "${suite}" at)
    if(at GREATER -1)
      list(GET weighed_shards ${at} shard)
    else()
      string(SHA1 digest "${suite}")
      string(SUBSTRING "${digest}" 0 8 digest)
      math(EXPR shard "0x${digest} % ${SHARDS}")
    endif()
    list(APPEND "shard_${shard}" "${suite}.*")
  endforeach()
  set(shard 0)
  while(shard LESS SHARDS)
    if(DEFINED "shard_${shard}")
      math(EXPR number "${shard} + 1")
      set(name "${TOGETHER}#${number}")
      list(JOIN "shard_${shard}" ":" filter)
      talvio_gtest_add_entry()
      # Among the longest entries: started first, so that the others run beside them.
      string(APPEND script "set_tests_properties(\"${name}\" PROPERTIES COST 1000)\n")
    endif()
    math(EXPR shard "${shard} + 1")
  endwhile()
  if(unknown)
    list(JOIN unknown ", " unknown)
    set(name "${TARGET}_weighs_unknown_suites")
    string(APPEND script
      "add_test(\"${name}\" \"${CMAKE_BIN}\" -E echo \"WEIGHTS of ${TARGET} name no suite that runs together: ${unknown}\")\n"
      "set_tests_properties(\"${name}\" PROPERTIES LABELS \"${LABELS}\" WILL_FAIL TRUE)\n")
    list(APPEND names "${name}")
  endif()
  set(script "${script}" PARENT_SCOPE)
  set(names "${names}" PARENT_SCOPE)
endfunction()

# In a function, so that nothing of one binary's listing is left for the next binary's: ctest reads
# every directory's test files in one scope.
function(talvio_gtest_write_entries)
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
    else()
      # A line GoogleTest did not write (a library's diagnostic): not part of the listing.
      set(suite "")
    endif()
  endforeach()

  set(script "")
  set(names "")
  set(together "")
  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" suite_id)
    set(cases ${cases_${suite_id}})
    list(LENGTH cases count)
    if(count EQUAL 0)
      continue()
    endif()
    # The suite's own name, without an instantiation prefix, decides whether its cases are entries.
    string(REGEX REPLACE "^.*/" "" base "${suite}")
    set(group_size ${GROUP_SIZE})
    set(own_entries FALSE)
    if(base IN_LIST OWN_ENTRY_SUITES)
      set(group_size 1)
      set(own_entries TRUE)
    elseif(TOGETHER AND NOT base IN_LIST APART_SUITES)
      list(APPEND together "${suite}")
      continue()
    endif()
    math(EXPR groups "(${count} + ${group_size} - 1) / ${group_size}")
    math(EXPR size "(${count} + ${groups} - 1) / ${groups}")
    set(index 0)
    set(group 1)
    while(index LESS count)
      if(own_entries)
        list(GET cases ${index} case)
        set(name "${suite}.${case}")
        set(filter "${suite}.${case}")
        math(EXPR index "${index} + 1")
      elseif(groups EQUAL 1)
        set(name "${suite}")
        set(filter "${suite}.*")
        set(index ${count})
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
      talvio_gtest_add_entry()
      math(EXPR group "${group} + 1")
    endwhile()
  endforeach()

  if(TOGETHER)
    talvio_gtest_deal_together()
  endif()
  file(WRITE "${OUTPUT}" "set(entries \"${names}\")\n${script}")
endfunction()

# Each entry's properties are set by name, and a property set on a name goes to every entry of that
# name: a name another binary already holds would give one binary's entries the other's label,
# folder and environment. Such a name makes an entry that fails and says which.
function(talvio_gtest_check_names)
  set(taken "")
  foreach(name IN LISTS entries)
    get_property(owner GLOBAL PROPERTY "talvio_gtest_entry ${name}")
    if(owner)
      list(APPEND taken "${name} (also in ${owner})")
    else()
      set_property(GLOBAL PROPERTY "talvio_gtest_entry ${name}" "${TARGET}")
    endif()
  endforeach()
  if(taken)
    list(JOIN taken ", " taken)
    set(text "${TARGET} has suites whose entry names another binary has already: ${taken}; rename them")
    message(WARNING "${text}")
    add_test("${TARGET}_repeats_entry_names" "${CMAKE_BIN}" -E echo "${text}")
    set_tests_properties("${TARGET}_repeats_entry_names" PROPERTIES LABELS "${LABELS}" WILL_FAIL TRUE)
  endif()
endfunction()

# `ctest -C suites` lists every suite as an entry of its own, the suites that run together included,
# so that one of them can be picked out by name; its list is kept apart from the usual one.
if(TOGETHER AND CTEST_CONFIGURATION_TYPE MATCHES "^[Ss][Uu][Ii][Tt][Ee][Ss]$")
  set(TOGETHER "")
  string(REGEX REPLACE "\\.cmake$" "_suites.cmake" OUTPUT "${OUTPUT}")
endif()

if(NOT EXISTS "${EXECUTABLE}")
  add_test("${TARGET}_NOT_BUILT" "${EXECUTABLE}")
  return()
endif()
if(NOT EXISTS "${OUTPUT}" OR "${EXECUTABLE}" IS_NEWER_THAN "${OUTPUT}" OR "${SETTINGS}" IS_NEWER_THAN "${OUTPUT}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${OUTPUT}")
  talvio_gtest_write_entries()
endif()
set(entries "")
include("${OUTPUT}" OPTIONAL)
# Judges the entries just read, as ctest runs them: a case in no entry or in two fails it by name.
set(check_entry "${TARGET}_runs_each_case_once")
add_test("${check_entry}" "${CMAKE_BIN}" "-DTARGET=${TARGET}" "-DEXECUTABLE=${EXECUTABLE}" "-DENTRIES=${OUTPUT}"
         -P "${CMAKE_CURRENT_LIST_DIR}/gtest_cases_check.cmake")
set_tests_properties("${check_entry}" PROPERTIES LABELS "${LABELS}" TIMEOUT 300
                     WORKING_DIRECTORY "${WORKING_DIRECTORY}" ENVIRONMENT "${ENVIRONMENT}")
list(APPEND entries "${check_entry}")
talvio_gtest_check_names()
