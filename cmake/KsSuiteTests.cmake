# Run after a test program is linked (cmake -P): lists its GoogleTest suites and
# writes the CTest file that runs each suite as one test, `<program> --gtest_filter=<suite>.*`,
# named `<program>:<suite>`.
#
# One process a suite rather than one a test case: a sanitizer build spends about
# half a second starting each process (loading, relocating, mapping the shadow
# memory), which over some 1,700 cases was a third of the suite's time on two cores.
#
# Variables: EXE (the program), OUT (the CTest file to write), WORKDIR, TIMEOUT (seconds
# a test case may take; a suite gets that for each of its cases), LABELS (comma-
# separated), ISOLATED (comma-separated suites whose cases each run as a test of their
# own, `<program>:<suite>.<case>`), LSAN (the LSAN_OPTIONS every test runs with).

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${result}):\n${listing}\n${errors}")
endif()

# Parameter comments may hold any character; list separators and brackets of
# CMake's own must not reach the list below.
string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "[" "" listing "${listing}")
string(REPLACE "]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\. *$")
    set(suite "${CMAKE_MATCH_1}")
    set(count_${suite} 0)
    if(NOT suite MATCHES "^DISABLED_")
      list(APPEND suites "${suite}")
    endif()
  elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+) *$")
    set(case "${CMAKE_MATCH_1}")
    if(NOT case MATCHES "^DISABLED_")
      math(EXPR count_${suite} "${count_${suite}} + 1")
      list(APPEND cases_${suite} "${case}")
    endif()
  endif()
endforeach()

string(REPLACE "," ";" labels "${LABELS}")
string(REPLACE "," ";" isolated "${ISOLATED}")
# Unique over the programs, and `ctest -R <program>` picks one program's.
get_filename_component(program "${EXE}" NAME)
set(content "# Written by KsSuiteTests.cmake from `${EXE} --gtest_list_tests`.\n")
foreach(suite IN LISTS suites)
  if(count_${suite} EQUAL 0)
    continue()
  endif()
  if(suite IN_LIST isolated)
    set(runs "")
    foreach(case IN LISTS cases_${suite})
      list(APPEND runs "${suite}.${case}")
    endforeach()
    set(timeout ${TIMEOUT})
  else()
    set(runs "${suite}")
    math(EXPR timeout "${TIMEOUT} * ${count_${suite}}")
  endif()
  foreach(run IN LISTS runs)
    set(name "${program}:${run}")
    set(filter "${run}")
    if(run STREQUAL suite)
      set(filter "${suite}.*")
    endif()
    string(APPEND content
      "add_test([=[${name}]=] [=[${EXE}]=] [=[--gtest_filter=${filter}]=])\n"
      "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=]"
      " TIMEOUT ${timeout} LABELS [=[${labels}]=] ENVIRONMENT [=[LSAN_OPTIONS=${LSAN}]=])\n")
  endforeach()
endforeach()

# Rewritten only when it changes, so CTest's own files stay untouched otherwise.
set(previous "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" previous)
endif()
if(NOT previous STREQUAL content)
  file(WRITE "${OUT}" "${content}")
endif()
