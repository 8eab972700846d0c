# Registers a test program's tests with CTest in groups: the tests of one
# suite, at most GROUP_SIZE of them, run in one process. Run after the
# program is linked (cmake -P), it lists the program's tests and writes
# CTEST_FILE, which the folder's CTest file includes.
#
# A process of a sanitized test program costs about half a second of
# processor time to start and to check for leaks at its end, more than most
# tests themselves; every test still runs, in a fresh process per group.
# Tests named in APART run in processes of their own under their own names
# (tests that other CTest properties name, e.g. a resource lock).
#
# Inputs: TEST_EXECUTABLE, TEST_EMULATOR (a list, may be empty),
# TEST_WORKING_DIR, TEST_LABEL, TEST_PROPERTIES (a list of property/value
# pairs for every group), GROUP_SIZE, APART (a list), CTEST_FILE.

cmake_minimum_required(VERSION 3.16)

execute_process(
  COMMAND ${TEST_EMULATOR} "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${listed}):\n${listing}\n${listing_errors}")
endif()

# The listing: "Suite." lines, each followed by its tests indented by two
# spaces; either may carry a "  # ..." comment (a type or a parameter).
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " +#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(tests_${suite} "")
  elseif(line MATCHES "^  ([^ ]+)$" AND DEFINED suite)
    set(test "${CMAKE_MATCH_1}")
    # Disabled tests are not run, as GoogleTest does not run them.
    if(NOT test MATCHES "^DISABLED_" AND NOT suite MATCHES "^(.*/)?DISABLED_")
      list(APPEND tests_${suite} "${test}")
    endif()
  endif()
endforeach()

set(emulator "")
foreach(part IN LISTS TEST_EMULATOR)
  string(APPEND emulator " [==[${part}]==]")
endforeach()
set(properties "")
foreach(part IN LISTS TEST_PROPERTIES)
  string(APPEND properties " [==[${part}]==]")
endforeach()

set(script "")
# add_group(<ctest name> <filter> <count>)
macro(add_group name filter count)
  # Five minutes for a test alone, a minute more for each further one.
  math(EXPR timeout "300 + 60 * (${count} - 1)")
  string(APPEND script
    "add_test([==[${name}]==]${emulator} [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    " SKIP_RETURN_CODE 77 LABELS [==[${TEST_LABEL}]==] TIMEOUT ${timeout}${properties})\n")
endmacro()

foreach(suite IN LISTS suites)
  set(grouped "")
  foreach(test IN LISTS tests_${suite})
    if("${suite}.${test}" IN_LIST APART)
      add_group("${suite}.${test}" "${suite}.${test}" 1)
    else()
      list(APPEND grouped "${test}")
    endif()
  endforeach()
  list(LENGTH grouped count)
  if(count EQUAL 0)
    continue()
  endif()
  if(count EQUAL 1)
    add_group("${suite}.${grouped}" "${suite}.${grouped}" 1)
    continue()
  endif()
  math(EXPR groups "(${count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
  if(groups EQUAL 1 AND NOT APART MATCHES "(^|;)${suite}\\.")
    add_group("${suite}.*" "${suite}.*" ${count})
    continue()
  endif()
  # Groups of nearly equal size, in the listing's order.
  set(at 0)
  foreach(group RANGE 1 ${groups})
    math(EXPR size "(${count} - ${at} + ${groups} - ${group}) / (${groups} - ${group} + 1)")
    set(filter "")
    math(EXPR last "${at} + ${size} - 1")
    foreach(index RANGE ${at} ${last})
      list(GET grouped ${index} test)
      if(filter STREQUAL "")
        set(filter "${suite}.${test}")
      else()
        string(APPEND filter ":${suite}.${test}")
      endif()
    endforeach()
    math(EXPR at "${at} + ${size}")
    add_group("${suite}.*#${group}" "${filter}" ${size})
  endforeach()
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")
