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
  target_precompile_headers(tolvik_${name} PRIVATE <nlohmann/json.hpp> <string> <vector>)
endfunction()

# tolvik_test(<name> DEPENDS <targets...>): one GoogleTest program from tests/unit/<name>/*.cpp.
function(tolvik_test name)
  cmake_parse_arguments(T "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${T_DEPENDS} GTest::gtest GTest::gtest_main)
  target_precompile_headers(test_${name} PRIVATE <nlohmann/json.hpp> <gtest/gtest.h>)
  target_compile_definitions(test_${name} PRIVATE TOLVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TOLVIK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
