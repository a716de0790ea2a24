# ks_add_driver_checks(DRIVER <Name> TESTS <sources>... [LIBS <libs>...] [BENCH <sources>...])
# The checks of one driver library: its GoogleTest program <name>_tests (label unit),
# its tests/vantrel_driver_test.sh through `vantrel driver` (<name>_vantrel_driver,
# label e2e) and its benchmark <name>_bench, <name> being the driver's name in lower case.
include_guard(GLOBAL)

function(ks_add_driver_checks)
  cmake_parse_arguments(C "" "DRIVER" "TESTS;LIBS;BENCH" ${ARGN})
  string(TOLOWER ${C_DRIVER} name)
  if(KS_BUILD_TESTS)
    ks_add_test(NAME ${name}_tests LABELS unit SOURCES ${C_TESTS} LIBS Dalmire ksregistry ${C_LIBS} ${CMAKE_DL_LIBS})
    add_dependencies(${name}_tests ${C_DRIVER} regdriver)
    target_compile_definitions(${name}_tests PRIVATE KS_REGDRIVER="$<TARGET_FILE:regdriver>")
    add_test(NAME ${name}_vantrel_driver
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/vantrel_driver_test.sh
                     $<TARGET_FILE:vantrel> $<TARGET_FILE:regdriver> ${KS_DRIVER_OUTPUT_DIR})
    set_tests_properties(${name}_vantrel_driver PROPERTIES LABELS e2e TIMEOUT 120)
  endif()
  if(C_BENCH)
    ks_add_bench(NAME ${name}_bench SOURCES ${C_BENCH} LIBS Dalmire)
    if(TARGET ${name}_bench)
      add_dependencies(${name}_bench ${C_DRIVER})
      target_compile_definitions(${name}_bench PRIVATE KS_BENCH_DRIVER_DIR="${KS_DRIVER_OUTPUT_DIR}")
    endif()
  endif()
endfunction()
