# Helpers that give every target of ours the same warnings, visibility and output folder.
include(GenerateExportHeader)

set(LYX_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)

function(lyx_own_code target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX,C>:${LYX_WARNINGS}>)
endfunction()

# lyx_add_library(<name> [STATIC|SHARED|MODULE] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library named libfoo is declared as lyx_add_library(libfoo ...) and builds libfoo.so.
# It gets <name>_export.h (macro <NAME>_EXPORT) in its build include folder.
function(lyx_add_library name)
  cmake_parse_arguments(A "STATIC;SHARED;MODULE" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDES" ${ARGN})
  set(kind SHARED)
  if(A_STATIC)
    set(kind STATIC)
  elseif(A_MODULE)
    set(kind MODULE)
  endif()
  add_library(${name} ${kind} ${A_SOURCES})
  string(REGEX REPLACE "^lib" "" out ${name})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${out})
  lyx_own_code(${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${A_INCLUDES})
  if(NOT kind STREQUAL STATIC)
    string(TOUPPER ${out} upper)
    generate_export_header(${name}
      BASE_NAME ${upper}
      EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/export/${out}_export.h)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/export)
  endif()
  if(A_PUBLIC_LIBS)
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS})
  endif()
  if(A_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_LIBS})
  endif()
endfunction()

# lyx_add_test(<name> [SERIAL] SOURCES ... [LIBS ...] [LABELS ...])
# Labels: unit (default), slow (long-running), netns (needs root to create network namespaces).
# SERIAL runs the tests alone, for real-time streaming tests that a busy machine would starve.
function(lyx_add_test name)
  cmake_parse_arguments(A "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  lyx_own_code(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main)
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  set(serial FALSE)
  if(A_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${LYX_BIN_DIR}
    PROPERTIES LABELS "${A_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" RUN_SERIAL ${serial}
    DISCOVERY_TIMEOUT 60)
endfunction()

# lyx_add_benchmark(<name> SOURCES ... [LIBS ...]) adds a Google Benchmark program run by `make bench`.
function(lyx_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  lyx_own_code(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY LYX_BENCHMARKS ${name})
endfunction()
