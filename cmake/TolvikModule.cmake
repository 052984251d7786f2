# tolvik_module(<name> DEPENDS <targets...>)
# One static library per folder of src/: every .cpp in the folder is part of it, so adding a file
# needs no edit here. Headers are included as "<module>/<file>.h" from src/.
# The JSON header is heavy, so each library precompiles it once.
function(tolvik_module name)
  cmake_parse_arguments(M "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A module whose sources are still to come: headers only.
    add_library(tolvik_${name} INTERFACE)
    target_include_directories(tolvik_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tolvik_${name} INTERFACE ${M_DEPENDS})
    return()
  endif()
  add_library(tolvik_${name} STATIC ${sources})
  target_include_directories(tolvik_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tolvik_${name} PUBLIC ${M_DEPENDS})
  if(name STREQUAL "core")
    target_precompile_headers(tolvik_core PRIVATE <nlohmann/json.hpp> <string> <vector>)
  else()
    target_precompile_headers(tolvik_${name} REUSE_FROM tolvik_core)
  endif()
endfunction()

# tolvik_test(<name> DEPENDS <targets...> [READERS <tests...>]): one GoogleTest program from
# tests/unit/<name>/*.cpp. READERS names the tests (GoogleTest patterns) that hand our files to an
# outside reader (Chromium, openpyxl, Python's csv module) and check what it reads: the sanitizer
# build leaves them out, since nothing of ours runs while the reader does and the writers run under
# the sanitizers in the other tests and the end-to-end exports. The first test program
# precompiles the JSON and GoogleTest headers, and the others reuse that header.
function(tolvik_test name)
  cmake_parse_arguments(T "" "" "DEPENDS;READERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${T_DEPENDS} GTest::gtest GTest::gtest_main)
  get_property(pch_owner GLOBAL PROPERTY tolvik_test_pch)
  if(pch_owner)
    target_precompile_headers(test_${name} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(test_${name} PRIVATE <nlohmann/json.hpp> <gtest/gtest.h>)
    set_property(GLOBAL PROPERTY tolvik_test_pch test_${name})
  endif()
  target_compile_definitions(test_${name} PRIVATE TOLVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(filter)
  if(TOLVIK_SANITIZE AND T_READERS)
    list(JOIN T_READERS ":" readers)
    set(filter --gtest_filter=-${readers})
  endif()
  add_test(NAME ${name} COMMAND test_${name} ${filter})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TOLVIK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
