# Helpers every folder uses to declare its programs, tests and fuzz targets.

include(CMakeParseArguments)
include(${CMAKE_CURRENT_LIST_DIR}/install.cmake)

# suite_program(NAME sysparm SOURCES a.cpp b.cpp [LIBS lib...] [COMMAND name])
# A program of the suite: linked with the runtime, built into build/bin as
# COMMAND (default: NAME), installed by the rules of cmake/install.cmake.
function(suite_program)
  cmake_parse_arguments(P "" "NAME;COMMAND" "SOURCES;LIBS" ${ARGN})
  if(NOT P_COMMAND)
    set(P_COMMAND ${P_NAME})
  endif()
  add_executable(${P_NAME} ${P_SOURCES})
  set_target_properties(${P_NAME} PROPERTIES OUTPUT_NAME ${P_COMMAND})
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS} runtime_entry runtime)
  suite_install_program(${P_NAME} ${P_COMMAND})
  set_property(GLOBAL APPEND PROPERTY SUITE_PROGRAMS ${P_NAME})
endfunction()

# suite_unit_test(NAME regex_compile_test SOURCES t.cpp [LIBS lib...] [LABELS l...])
# A GoogleTest binary registered with CTest; built outside build/bin.
function(suite_unit_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main Threads::Threads)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_BIN_DIR})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES LABELS "unit;${T_LABELS}" TIMEOUT 600)
endfunction()

# suite_program_cases(NAME pathlint_cases SOURCES cases.cpp PROGRAMS pathlint)
# Program-level tests: tables of cases run against the built programs through
# the shared harness (tests/harness/program_case.h).
function(suite_program_cases)
  cmake_parse_arguments(C "" "NAME" "SOURCES;PROGRAMS;LIBS" ${ARGN})
  add_executable(${C_NAME} ${C_SOURCES})
  target_link_libraries(${C_NAME} PRIVATE program_harness ${C_LIBS} GTest::gtest_main Threads::Threads)
  set_target_properties(${C_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_BIN_DIR})
  target_compile_definitions(${C_NAME} PRIVATE SUITE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                                               SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(C_PROGRAMS)
    add_dependencies(${C_NAME} ${C_PROGRAMS})
  endif()
  add_test(NAME ${C_NAME} COMMAND ${C_NAME})
  set_tests_properties(${C_NAME} PROPERTIES LABELS "program" TIMEOUT 600)
endfunction()

# suite_fuzz_target(NAME fuzz_regex SOURCES f.cpp LIBS regex SEEDS dir)
# The source defines LLVMFuzzerTestOneInput. With SUITE_FUZZ (clang) it becomes
# a libFuzzer binary that CTest runs for SUITE_FUZZ_SECONDS; otherwise it is
# linked with a replay driver that runs every seed file and a few thousand
# mutations of them, so the normal and sanitizer builds exercise it too.
function(suite_fuzz_target)
  cmake_parse_arguments(F "" "NAME;SEEDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(NOT F_SEEDS)
    set(F_SEEDS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(SUITE_FUZZ)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    set(corpus ${CMAKE_BINARY_DIR}/fuzz/${F_NAME}.corpus)
    add_test(NAME ${F_NAME}
             COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                     $<TARGET_FILE:${F_NAME}> -max_total_time=${SUITE_FUZZ_SECONDS}
                     -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 ${corpus} ${F_SEEDS})
    set_tests_properties(${F_NAME} PROPERTIES LABELS "fuzz" TIMEOUT 900)
    file(MAKE_DIRECTORY ${corpus})
    set_property(GLOBAL APPEND PROPERTY SUITE_FUZZ_TARGETS ${F_NAME})
  else()
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} fuzz_replay_driver)
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} ${F_SEEDS})
    set_tests_properties(${F_NAME} PROPERTIES LABELS "fuzz-replay" TIMEOUT 600)
  endif()
endfunction()

# suite_folder_tests(LIBS lib... [PROGRAMS prog...])
# The one layout of tests in every folder:
#   tests/*_test.cpp   GoogleTest unit tests, one binary each, linked with LIBS;
#   tests/*_cases.cpp  program-level case tables, run against PROGRAMS;
#   fuzz/fuzz_*.cpp    fuzz targets, seeded from fuzz/seeds_<name>/ (fuzz_x.cpp: seeds_x).
function(suite_folder_tests)
  cmake_parse_arguments(S "" "" "LIBS;PROGRAMS" ${ARGN})
  file(GLOB unit_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB case_tables CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_cases.cpp)
  file(GLOB fuzz_targets CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_*.cpp)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" folder "${folder}")
  if(NOT SUITE_FUZZ)
    foreach(source ${unit_tests})
      get_filename_component(name ${source} NAME_WE)
      suite_unit_test(NAME ${folder}_${name} SOURCES ${source} LIBS ${S_LIBS})
    endforeach()
    foreach(source ${case_tables})
      get_filename_component(name ${source} NAME_WE)
      suite_program_cases(NAME ${folder}_${name} SOURCES ${source} PROGRAMS ${S_PROGRAMS} LIBS ${S_LIBS})
    endforeach()
  endif()
  foreach(source ${fuzz_targets})
    get_filename_component(name ${source} NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" stem ${name})
    suite_fuzz_target(NAME ${folder}_${name} SOURCES ${source} LIBS ${S_LIBS}
                      SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds_${stem})
  endforeach()
endfunction()
