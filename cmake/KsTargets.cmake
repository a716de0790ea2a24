# Helpers every module uses to declare its tests, benchmarks and drivers.

# ks_add_test(NAME <target> LABELS <l>... SOURCES <s>... LIBS <l>... [ISOLATED <suite>...])
# One GoogleTest program per deliverable; each of its suites becomes a CTest test
# with the given labels. The ISOLATED suites run each of their cases in a process
# of its own: their cases share a process-wide state they cannot reset. cmake/KsTestEnv.cpp sets the environment every test
# expects (offscreen Qt, the build's driver folder).
function(ks_add_test)
  if(NOT KS_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "LABELS;SOURCES;LIBS;ISOLATED" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/KsTestEnv.cpp)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock pthread)
  # Every test file parses GoogleTest and GoogleMock; one precompiled header made
  # once for all test programs saves that parse in each of them.
  if(KS_TEST_PCH)
    target_precompile_headers(${T_NAME} REUSE_FROM ks_test_pch)
    # Qt's targets make their users position-independent code (-fPIC), which GCC
    # will not mix with a header made as -fPIE: every test program is -fPIC.
    target_compile_options(${T_NAME} PRIVATE -fPIC)
  endif()
  # Test files compiled together in small batches: the headers of the modules
  # under test are parsed once per batch instead of once per file.
  # A fixture in one file's anonymous namespace is, to GCC, a type from an included
  # file once batched, and every test derived from it would warn.
  if(KS_UNITY_TESTS)
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KS_UNITY_TESTS_BATCH})
    target_compile_options(${T_NAME} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  # GoogleTest's checks are statements that hold an if of their own: a check under a
  # plain if is the framework's intended use, not an ambiguous else.
  target_compile_options(${T_NAME} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-else>)
  target_compile_definitions(${T_NAME} PRIVATE
    KS_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
    KS_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    KS_TEST_DRIVER_DIR="${KS_DRIVER_OUTPUT_DIR}")
  # Each GoogleTest suite of the program becomes one CTest test (cmake/KsSuiteTests.cmake),
  # listed once the program is linked. The leak suppressions travel with each test, so
  # `ctest` run by hand in the build folder (and every program a test starts) sees the
  # same rules as `make test`.
  set(suite_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_suites.cmake)
  string(REPLACE ";" "," suite_labels "${T_LABELS}")
  string(REPLACE ";" "," isolated_suites "${T_ISOLATED}")
  add_custom_command(TARGET ${T_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${T_NAME}> -D OUT=${suite_file}
            -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -D TIMEOUT=${T_TIMEOUT} -D LABELS=${suite_labels}
            -D ISOLATED=${isolated_suites}
            -D LSAN=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0
            -P ${PROJECT_SOURCE_DIR}/cmake/KsSuiteTests.cmake
    BYPRODUCTS ${suite_file}
    VERBATIM)
  # A program not built yet has no tests to list: CTest runs what is built.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_include.cmake)
  file(WRITE ${include_file} "if(EXISTS \"${suite_file}\")\n  include(\"${suite_file}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# The precompiled header the test programs share: a small object library that only
# exists to make it, built with the same flags as the tests.
if(KS_BUILD_TESTS AND KS_TEST_PCH)
  # An executable with the test programs' flags (-fPIC, see ks_add_test), which
  # GCC requires of a header it reuses.
  file(WRITE ${CMAKE_BINARY_DIR}/ks_test_pch.cpp "// Carries the tests' precompiled header.\nint main() { return 0; }\n")
  add_executable(ks_test_pch ${CMAKE_BINARY_DIR}/ks_test_pch.cpp)
  target_link_libraries(ks_test_pch PRIVATE GTest::gtest GTest::gmock pthread)
  target_compile_options(ks_test_pch PRIVATE -fPIC)
  target_precompile_headers(ks_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <chrono> <cstring> <filesystem> <fstream> <functional> <map>
    <memory> <set> <sstream> <string> <thread> <vector>)
endif()

# ks_add_bench(NAME <target> SOURCES <s>... LIBS <l>...)
# Google Benchmark programs; built, never run by CTest.
function(ks_add_bench)
  if(NOT KS_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main pthread)
endfunction()

# ks_add_driver(NAME <Name> [LINKABLE] SOURCES <s>... LIBS <l>...)
# A protocol driver: a MODULE library lib<Name>.so in the drivers folder, only
# ever loaded by name at run time. LINKABLE builds it as a shared library instead,
# for a driver whose class another driver extends: that driver links it and finds
# it beside itself ($ORIGIN).
function(ks_add_driver)
  cmake_parse_arguments(D "LINKABLE" "NAME" "SOURCES;LIBS" ${ARGN})
  if(D_LINKABLE)
    add_library(${D_NAME} SHARED ${D_SOURCES})
  else()
    add_library(${D_NAME} MODULE ${D_SOURCES})
  endif()
  target_link_libraries(${D_NAME} PRIVATE ${D_LIBS})
  set_target_properties(${D_NAME} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${KS_DRIVER_OUTPUT_DIR}
    PREFIX "lib"
    BUILD_RPATH "$ORIGIN;${CMAKE_BINARY_DIR}/lib"
    INSTALL_RPATH "$ORIGIN;$ORIGIN/../lib")
  set_property(GLOBAL APPEND PROPERTY KS_DRIVERS ${D_NAME})
endfunction()

# ks_add_plugin(NAME <Name> SOURCES <s>... LIBS <l>...)
# An editor plug-in: a MODULE library lib<Name>.so in the build's plugins folder,
# only ever loaded by bare name at run time (KS_PLUGIN_DIR points the suite at it).
function(ks_add_plugin)
  cmake_parse_arguments(P "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${P_NAME} MODULE ${P_SOURCES})
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
  set_target_properties(${P_NAME} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${KS_PLUGIN_OUTPUT_DIR}
    PREFIX "lib"
    AUTOMOC ON
    BUILD_RPATH "$ORIGIN;${CMAKE_BINARY_DIR}/lib"
    INSTALL_RPATH "$ORIGIN;$ORIGIN/../lib")
  set_property(GLOBAL APPEND PROPERTY KS_PLUGINS ${P_NAME})
endfunction()
