# ks_add_driver_checks(DRIVER <Name> TESTS <sources>... [LIBS <libs>...] [BENCH <sources>...])
# The checks of one driver library: its GoogleTest program <name>_tests (label unit),
# its tests/vantrel_driver_test.sh through `vantrel driver` (<name>_vantrel_driver,
# label e2e, with a time limit that grows with its checks) and its benchmark
# <name>_bench, <name> being the driver's name in lower case.
include_guard(GLOBAL)

# The time limit of a driver's end-to-end script in <out>: each check starts one
# sanitizer-built vantrel, which takes a second or two on a quiet machine and
# several times that on a busy one, so the limit grows with the number of processes
# the script starts (its own lines and those of the files it sources).
function(ks_driver_script_timeout script out)
  get_filename_component(dir ${script} DIRECTORY)
  set(pending ${script})
  set(seen "")
  set(count 0)
  while(pending)
    list(POP_FRONT pending file)
    if(file IN_LIST seen OR NOT EXISTS ${file})
      continue()
    endif()
    list(APPEND seen ${file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(STRINGS ${file} starts REGEX "^[ \t]*check[ \t]|[$]VANTREL|[$]REGDRIVER")
    list(LENGTH starts n)
    math(EXPR count "${count} + ${n}")
    # Files sourced as . "$(dirname "$0")/<path>" lie beside the script that runs.
    file(STRINGS ${file} sourced REGEX "^[.] \"[$][(]dirname \"[$]0\"[)]/[^\"]+\"")
    foreach(line IN LISTS sourced)
      string(REGEX REPLACE "^[.] \"[$][(]dirname \"[$]0\"[)]/([^\"]+)\".*" "\\1" relative "${line}")
      get_filename_component(path ${dir}/${relative} ABSOLUTE)
      list(APPEND pending ${path})
    endforeach()
  endwhile()
  math(EXPR limit "60 + 15 * ${count}")
  set(${out} ${limit} PARENT_SCOPE)
endfunction()

# Registers a driver's end-to-end script as the test <name>, with the limit above.
function(ks_add_driver_script name script)
  add_test(NAME ${name} COMMAND ${script} $<TARGET_FILE:vantrel> $<TARGET_FILE:regdriver> ${KS_DRIVER_OUTPUT_DIR})
  ks_driver_script_timeout(${script} limit)
  set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT ${limit})
endfunction()

function(ks_add_driver_checks)
  cmake_parse_arguments(C "" "DRIVER" "TESTS;LIBS;BENCH" ${ARGN})
  string(TOLOWER ${C_DRIVER} name)
  if(KS_BUILD_TESTS)
    ks_add_test(NAME ${name}_tests LABELS unit SOURCES ${C_TESTS} LIBS Dalmire ksregistry ${C_LIBS} ${CMAKE_DL_LIBS})
    add_dependencies(${name}_tests ${C_DRIVER} regdriver)
    target_compile_definitions(${name}_tests PRIVATE KS_REGDRIVER="$<TARGET_FILE:regdriver>")
    ks_add_driver_script(${name}_vantrel_driver ${CMAKE_CURRENT_SOURCE_DIR}/tests/vantrel_driver_test.sh)
  endif()
  if(C_BENCH)
    ks_add_bench(NAME ${name}_bench SOURCES ${C_BENCH} LIBS Dalmire)
    if(TARGET ${name}_bench)
      add_dependencies(${name}_bench ${C_DRIVER})
      target_compile_definitions(${name}_bench PRIVATE KS_BENCH_DRIVER_DIR="${KS_DRIVER_OUTPUT_DIR}")
    endif()
  endif()
endfunction()
