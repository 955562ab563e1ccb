# GoogleTest binaries as ctest entries of one suite each (a large suite split into groups of cases).
#
# A case as its own process costs more than most cases do: every start maps a binary of a few hundred
# megabytes and builds the process-wide tables again. One process per suite keeps the cost of a start
# per suite, while ctest still runs suites in parallel and `ctest -R <Suite>` still picks one out; a
# failing case is named in the entry's output by GoogleTest itself, and a case that crashes or hangs by
# the last case the output says was started.
#
# A binary may instead run its suites together, a few processes for all of them: a test that leaves
# state for the next (a handler, a folder, a setting read once per process) then fails as it never
# does in a process of its own suite. Each such process is an entry, `<name>#<n>`, of whole suites,
# each picked by the hash of its name so that a new suite moves no other (the long ones spread first by
# their declared times); the suites are not entries of their own as well, so nothing runs twice. Under
# `ctest -C suites` every suite is an entry of its own again, for `ctest -C suites -R <Suite>`.
#
# talvio_gtest_groups(<target>
#     LABELS <label>...                 ctest labels of every entry
#     [GROUP_SIZE <n>]                  at most this many cases per entry (default 60)
#     [TIMEOUT <s>]                     time limit of one entry (default 600)
#     [ENVIRONMENT <VAR=value>...]
#     [OWN_ENTRIES <suite>...]          suites whose every case is an entry of its own ("Suite.Case"):
#                                       cases that each drive the program for long, kept apart so that
#                                       no entry holds a run for minutes and they run in parallel
#     [TOGETHER <name> SHARDS <n>       the suites run together in <n> processes, entries <name>#1 ..,
#      [APART <suite>...]               but these (and the OWN_ENTRIES), which keep entries of their own;
#      [WEIGHTS <suite>=<seconds>...]])  each suite goes to the process its name's hash picks, but these
#                                       long ones, spread first by their times
#
# The cases are listed when ctest starts, from the binary as built (and listed again only when the
# binary, its settings here or the listing script are newer than the list), so adding a case needs no
# new configure step. Every entry's output names each case as it starts, and an entry name that two
# binaries share makes a failing entry. One more entry, `<target>_runs_each_case_once`, lists the
# binary's cases again and fails naming each case that runs in no entry or in more than one.
set(TALVIO_GTEST_GROUPS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/gtest_groups_list.cmake")

function(talvio_gtest_groups target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "GROUP_SIZE;TIMEOUT;TOGETHER;SHARDS" "LABELS;ENVIRONMENT;OWN_ENTRIES;APART;WEIGHTS")
  if(NOT arg_GROUP_SIZE)
    set(arg_GROUP_SIZE 60)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 600)
  endif()
  if(arg_TOGETHER AND NOT arg_SHARDS)
    message(FATAL_ERROR "talvio_gtest_groups(${target}): TOGETHER needs SHARDS")
  endif()

  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(TARGET \"${target}\")
set(EXECUTABLE \"$<TARGET_FILE:${target}>\")
set(OUTPUT \"${list_file}\")
set(SETTINGS \"${include_file}\")
set(GROUP_SIZE \"${arg_GROUP_SIZE}\")
set(TIMEOUT \"${arg_TIMEOUT}\")
set(LABELS \"${arg_LABELS}\")
set(ENVIRONMENT \"${arg_ENVIRONMENT}\")
set(OWN_ENTRY_SUITES \"${arg_OWN_ENTRIES}\")
set(TOGETHER \"${arg_TOGETHER}\")
set(SHARDS \"${arg_SHARDS}\")
set(APART_SUITES \"${arg_APART}\")
set(WEIGHTS \"${arg_WEIGHTS}\")
set(WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\")
set(CMAKE_BIN \"${CMAKE_COMMAND}\")
include(\"${TALVIO_GTEST_GROUPS_SCRIPT}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
