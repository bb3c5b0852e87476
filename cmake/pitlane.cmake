# pitlane_library(NAME folder_alias DEPS ...): a static library of every .cpp in the
# current folder (recursively), public headers included as "<folder>/Header.h" from src/.
function(pitlane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "${name}: no sources yet, skipped")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${PITLANE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# pitlane_test(NAME SOURCES... DEPS ...): one GoogleTest program registered with CTest.
function(pitlane_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(STATUS "${name}: no sources yet, skipped")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${PITLANE_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "PITLANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# pitlane_bench(NAME SOURCES... DEPS ...): a Google Benchmark program run by `make bench`;
# it reports its figures through bench/support/Figures.h.
function(pitlane_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  find_package(nlohmann_json REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  # A figure is written with designated initialisers that leave out what it has not got.
  target_compile_options(${name} PRIVATE ${PITLANE_WARNINGS} -Wno-missing-field-initializers)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark nlohmann_json::nlohmann_json)
  set_property(GLOBAL APPEND PROPERTY PITLANE_BENCHES ${name})
endfunction()
