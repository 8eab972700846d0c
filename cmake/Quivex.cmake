# Shared helpers for the project's CMake files.

# Adds every immediate sub-folder of the current source folder that has a
# CMakeLists.txt, in name order.
function(qvx_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The sanitizer settings the test programs carry compiled in (leak checks,
# suppressions, stack traces), so a test run by hand behaves as under ctest.
if(QVX_SANITIZE_ADDRESS OR QVX_SANITIZE_THREAD)
  add_library(qvx_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp)
  target_compile_definitions(qvx_sanitizer_defaults PRIVATE
    QVX_LSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/lsan.supp"
    QVX_TSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/tsan.supp")
endif()

# Simulated drives sit on pseudo-terminals, and the kernel gives a freed
# terminal's number to the next one opened: a test that checks that a
# hung-up or closed port stays closed would open another test's drive. Where
# the machine allows it (root), each such test runs with a terminal instance
# of its own (cmake/pty-isolated) and they run side by side; elsewhere they
# run one at a time.
option(QVX_PTY_ISOLATION "Run the tests with simulated drives in terminal namespaces of their own" ON)
set(QVX_PTY_ISOLATED "")
if(QVX_PTY_ISOLATION)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/pty-isolated /bin/sh -c "test -c /dev/ptmx"
                  RESULT_VARIABLE qvx_pty_rc OUTPUT_QUIET ERROR_QUIET)
  if(qvx_pty_rc EQUAL 0)
    set(QVX_PTY_ISOLATED ${CMAKE_CURRENT_LIST_DIR}/pty-isolated)
  else()
    message(STATUS "No terminal namespaces here: tests with simulated drives run one at a time")
  endif()
endif()

# The compile flags every test program's own sources get.
function(qvx_test_flags name)
  # Under the sanitizers the test programs' own sources (long GoogleTest
  # bodies, seldom hot) compile at -Og: a third less compile time than -O1,
  # while the libraries they test keep -O1. Every check stays as it is.
  if(QVX_SANITIZE_ADDRESS OR QVX_SANITIZE_THREAD)
    target_compile_options(${name} PRIVATE -Og)
  endif()
  # One code model for every test program (Qt's libraries ask for -fPIC, the
  # others would get -fPIE), so that they can share precompiled headers.
  if(QVX_TEST_PCH)
    target_compile_options(${name} PRIVATE -fPIC)
  endif()
  # Linked at a fixed address: every test runs in a process of its own, and
  # a position-independent test program spends a fifth of its start (about
  # 20 ms of some 90 under the sanitizers) applying a million and a half
  # relocations.
  target_link_options(${name} PRIVATE -no-pie)
endfunction()

# A precompiled header for the test programs: GoogleTest and the standard
# library, compiled once in a small program of its own with the test
# programs' flags, and reused by every test program (qvx_test below).
# Qt's headers stay out: its keyword macros (slots, signals) must follow the
# server's headers that use those names, and must precede the headers that
# need them.
option(QVX_TEST_PCH "Precompile the headers the test programs share" ON)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QVX_TEST_PCH OFF)
endif()
if(QVX_TEST_PCH)
  add_executable(qvx_test_pch EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/TestPch.cpp)
  target_link_libraries(qvx_test_pch PRIVATE GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  qvx_test_flags(qvx_test_pch)
  target_precompile_headers(qvx_test_pch PRIVATE <algorithm> <array> <atomic> <chrono> <cmath> <cstdint>
                            <cstring> <filesystem> <functional> <map> <memory> <mutex> <optional> <set> <string>
                            <string_view> <thread> <utility> <vector> <gtest/gtest.h>)
endif()

# The main of every test program: a run whose every test skipped itself
# ends with the code CTest reports as skipped.
add_library(qvx_test_main OBJECT ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp)
target_link_libraries(qvx_test_main PRIVATE GTest::gtest GTest::gmock)
set(QVX_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# The Python interpreter the tests run their independent readers and
# checkers with, by its own path: a version manager's launcher in front of
# "python3" (a shell script) costs some two hundred processes a call.
execute_process(COMMAND python3 -c "import sys; print(sys.executable)"
                OUTPUT_VARIABLE QVX_PYTHON3 OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE qvx_python_rc ERROR_QUIET)
if(NOT qvx_python_rc EQUAL 0 OR QVX_PYTHON3 STREQUAL "")
  set(QVX_PYTHON3 python3)
endif()

# How many tests of one suite run in one process (cmake/QvxTestGroups.cmake);
# 1 gives every test a process of its own.
set(QVX_TEST_GROUP_SIZE 8 CACHE STRING "Tests of one suite run in one process, at most this many")

# qvx_test(<name> SOURCES ... LIBS ... [QT] [SERIAL] [APART <Suite.Test>...])
# One GoogleTest executable registered with CTest, its tests in groups of a
# suite's tests (cmake/QvxTestGroups.cmake: "Suite.*", or "Suite.*#2" where
# a suite has more tests than a group holds, and "Suite.Test" for a test
# alone); every group carries the program's name as its label (ctest -L
# test_server_link). QT sets the offscreen platform so widget tests never
# need a display. SERIAL runs each of its groups alone: tests that keep pace
# with the drive in real time. APART names tests that run alone in their
# process under their own names (for properties set on them by name).
function(qvx_test name)
  cmake_parse_arguments(T "QT;SERIAL" "" "SOURCES;LIBS;APART" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:qvx_test_main>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(TARGET qvx_sanitizer_defaults)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:qvx_sanitizer_defaults>)
  endif()
  qvx_test_flags(${name})
  target_compile_definitions(${name} PRIVATE QVX_PYTHON3="${QVX_PYTHON3}")
  if(QVX_TEST_PCH)
    set_property(TARGET ${name} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM qvx_test_pch)
  endif()
  set(props "")
  if(T_QT)
    set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  # Tests with a simulated drive: terminals of their own, or one at a time
  # (see QVX_PTY_ISOLATION above).
  set(emulator "")
  if("tools_drivesim" IN_LIST T_LIBS)
    if(QVX_PTY_ISOLATED)
      set(emulator ${QVX_PTY_ISOLATED})
    else()
      list(APPEND props RESOURCE_LOCK pty)
    endif()
  endif()
  # The program's tests are listed once it is linked; CTest reads the list.
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    BYPRODUCTS ${tests_file}
    COMMAND ${CMAKE_COMMAND} "-DTEST_EXECUTABLE=$<TARGET_FILE:${name}>" "-DTEST_EMULATOR=${emulator}"
            "-DTEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" "-DTEST_LABEL=${name}" "-DTEST_PROPERTIES=${props}"
            "-DGROUP_SIZE=${QVX_TEST_GROUP_SIZE}" "-DAPART=${T_APART}" "-DCTEST_FILE=${tests_file}"
            -P ${QVX_CMAKE_DIR}/QvxTestGroups.cmake
    VERBATIM)
  file(WRITE ${include_file}
       "if(EXISTS \"${tests_file}\")\n  include(\"${tests_file}\")\nelse()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# qvx_bench(<name> SOURCES ... LIBS ...)
function(qvx_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: ${name} is not built")
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# A benchmark of the whole program on the shell tests' rig: the rig's source,
# the libraries it needs, and the test server, the real server and the
# registration tool the rig starts (built first, their paths compiled in).
# Extra SOURCES, LIBS and INCLUDES are the benchmark's own.
function(qvx_shell_bench name)
  cmake_parse_arguments(S "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT QVX_WITH_QT)
    return()
  endif()
  qvx_bench(${name}
    SOURCES ${S_SOURCES} ${PROJECT_SOURCE_DIR}/tests/app/shell/ShellFixture.cpp
    LIBS app_shell app_connection_test_fakes platform_registry tools_drivesim GTest::gtest ${S_LIBS} ${CMAKE_DL_LIBS})
  if(NOT TARGET ${name})
    return()
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/app/shell
                             ${PROJECT_SOURCE_DIR}/tests/app/connection/fakes ${S_INCLUDES})
  add_dependencies(${name} app_shell_test_server server_pellix tools_regsvr)
  target_compile_definitions(${name} PRIVATE
    QVX_TEST_PELLIX_SERVER="$<TARGET_FILE:app_shell_test_server>"
    QVX_PELLIX_SERVER="$<TARGET_FILE:server_pellix>"
    QVX_REGSVR="$<TARGET_FILE:tools_regsvr>")
endfunction()
