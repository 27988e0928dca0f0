# Helpers that give every target of ours the same warnings, visibility, output folder and install rules.
include(GenerateExportHeader)
include(GNUInstallDirs)

set(LYX_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
# One include root for every installed library; each keeps the header tree of its include/ folder.
set(LYX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/lyx)

function(lyx_own_code target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX,C>:${LYX_WARNINGS}>)
endfunction()

# lyx_add_library(<name> [STATIC|SHARED|MODULE|INTERFACE] [INTERNAL] SOURCES ... [PUBLIC_LIBS ...]
#                 [PRIVATE_LIBS ...] [INCLUDES ...] [HEADERS ...] [DESCRIPTION <text>])
# A shared library named libfoo is declared as lyx_add_library(libfoo ...) and builds libfoo.so; it is
# also reachable as Lyx::libfoo, the name the installed package gives it.
# It gets <name>_export.h (macro <NAME>_EXPORT) in its build include folder.
# The folder's include/ is public; its src/ and INCLUDES are the library's own (tests reach them through
# lyx_add_test(... INTERNALS <name>)). Shared, module and interface libraries are installed, exported and
# get a pkg-config file unless INTERNAL; static libraries are parts of others and never installed.
# HEADERS names the files or folders under include/ that the library installs (default: all of include/).
function(lyx_add_library name)
  cmake_parse_arguments(A "STATIC;SHARED;MODULE;INTERFACE;INTERNAL" "DESCRIPTION"
    "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDES;HEADERS" ${ARGN})
  set(kind SHARED)
  foreach(k STATIC MODULE INTERFACE)
    if(A_${k})
      set(kind ${k})
    endif()
  endforeach()
  set(public PUBLIC)
  if(kind STREQUAL INTERFACE)
    set(public INTERFACE)
    add_library(${name} INTERFACE)
  else()
    add_library(${name} ${kind} ${A_SOURCES})
    lyx_own_code(${name})
  endif()
  add_library(Lyx::${name} ALIAS ${name})
  string(REGEX REPLACE "^lib" "" out ${name})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${out} EXPORT_NAME ${name})

  set(include_dir ${CMAKE_CURRENT_SOURCE_DIR}/include)
  if(EXISTS ${include_dir})
    target_include_directories(${name} ${public}
      $<BUILD_INTERFACE:${include_dir}> $<INSTALL_INTERFACE:${LYX_INSTALL_INCLUDEDIR}>)
  endif()
  set(internal_dirs ${A_INCLUDES})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src)
    list(PREPEND internal_dirs ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
  set_target_properties(${name} PROPERTIES LYX_INTERNAL_INCLUDES "${internal_dirs}")
  if(internal_dirs AND NOT kind STREQUAL INTERFACE)
    target_include_directories(${name} PRIVATE ${internal_dirs})
  endif()

  set(export_header "")
  if(kind STREQUAL SHARED OR kind STREQUAL MODULE)
    string(TOUPPER ${out} upper)
    set(export_header ${CMAKE_CURRENT_BINARY_DIR}/export/${out}_export.h)
    generate_export_header(${name} BASE_NAME ${upper} EXPORT_FILE_NAME ${export_header})
    target_include_directories(${name} PUBLIC
      $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}/export> $<INSTALL_INTERFACE:${LYX_INSTALL_INCLUDEDIR}>)
  endif()
  if(A_PUBLIC_LIBS)
    target_link_libraries(${name} ${public} ${A_PUBLIC_LIBS})
  endif()
  if(A_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_LIBS})
  endif()

  if(kind STREQUAL STATIC OR A_INTERNAL)
    return()
  endif()
  lyx_install_library(${name} ${kind} "${export_header}" "${A_HEADERS}" "${A_PUBLIC_LIBS}" "${A_DESCRIPTION}")
endfunction()

# The packages that an installed library's public dependencies come from, for the package
# configuration (find_dependency) and the pkg-config file (Requires).
function(lyx_public_dependency lib cmake_package pc_module pc_libs)
  set(package "")
  set(module "")
  set(flags "")
  set(imported FALSE)
  if(TARGET ${lib})
    get_target_property(imported ${lib} IMPORTED)
    get_target_property(aliased ${lib} ALIASED_TARGET)
    if(aliased)
      set(lib ${aliased})
    endif()
  endif()
  if(lib MATCHES "^opencv_(.+)$")
    set(package "OpenCV|${CMAKE_MATCH_1}")
    set(module opencv4)
  elseif(lib MATCHES "^TBB::")
    set(package TBB)
    set(module tbb)
  elseif(lib MATCHES "^Threads::")
    set(package Threads)
    set(flags -pthread)
  elseif(lib MATCHES "^Qt5::(.+)$")
    set(package "Qt5|${CMAKE_MATCH_1}")
    set(module Qt5${CMAKE_MATCH_1})
  elseif(lib MATCHES "^spdlog::")
    set(package spdlog)
    set(module spdlog)
  elseif(lib MATCHES "^Lyx::(.+)$")
    set(module ${CMAKE_MATCH_1})
  elseif(TARGET ${lib} AND NOT imported)
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL STATIC_LIBRARY OR type STREQUAL OBJECT_LIBRARY)
      message(FATAL_ERROR "${lib} is internal and never installed: an installed library must link it PRIVATE")
    endif()
    set(module ${lib})
  elseif(lib STREQUAL CMAKE_DL_LIBS OR lib STREQUAL "dl")
    set(flags -ldl)
  else()
    message(FATAL_ERROR "${lib} is a public dependency of an installed library but no installed package provides it")
  endif()
  set(${cmake_package} "${package}" PARENT_SCOPE)
  set(${pc_module} "${module}" PARENT_SCOPE)
  set(${pc_libs} "${flags}" PARENT_SCOPE)
endfunction()

# Install rules, export set and pkg-config file of one library.
function(lyx_install_library name kind export_header headers public_libs description)
  install(TARGETS ${name} EXPORT LyxTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY LYX_INSTALLED_LIBRARIES ${name})

  set(include_dir ${CMAKE_CURRENT_SOURCE_DIR}/include)
  if(EXISTS ${include_dir})
    if(NOT headers)
      install(DIRECTORY ${include_dir}/ DESTINATION ${LYX_INSTALL_INCLUDEDIR})
    endif()
    foreach(item IN LISTS headers)
      get_filename_component(parent ${item} DIRECTORY)
      if(IS_DIRECTORY ${include_dir}/${item})
        install(DIRECTORY ${include_dir}/${item} DESTINATION ${LYX_INSTALL_INCLUDEDIR}/${parent})
      else()
        install(FILES ${include_dir}/${item} DESTINATION ${LYX_INSTALL_INCLUDEDIR}/${parent})
      endif()
    endforeach()
  endif()
  # A plug-in's exports are called through dlsym, never through its header. The export header goes
  # into each folder whose public headers include it, where their quoted include finds it.
  if(export_header AND NOT kind STREQUAL MODULE AND EXISTS ${include_dir})
    get_filename_component(export_name ${export_header} NAME)
    file(GLOB_RECURSE public_headers RELATIVE ${include_dir} ${include_dir}/*.h ${include_dir}/*.hpp)
    set(export_dirs "")
    foreach(header IN LISTS public_headers)
      file(STRINGS ${include_dir}/${header} uses REGEX "#include [\"<]${export_name}[\">]")
      if(uses)
        get_filename_component(dir ${header} DIRECTORY)
        list(APPEND export_dirs "${dir}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES export_dirs)
    foreach(dir IN LISTS export_dirs)
      install(FILES ${export_header} DESTINATION ${LYX_INSTALL_INCLUDEDIR}/${dir})
    endforeach()
  endif()

  set(requires "")
  set(extra_libs "")
  foreach(lib IN LISTS public_libs)
    lyx_public_dependency(${lib} package module flags)
    if(package)
      set_property(GLOBAL APPEND PROPERTY LYX_PACKAGE_DEPENDENCIES ${package})
    endif()
    list(APPEND requires ${module})
    list(APPEND extra_libs ${flags})
  endforeach()
  if(kind STREQUAL MODULE)
    return()
  endif()

  # A relocatable pkg-config file: every path is found from the file's own place. Its description is
  # the opening comment of the folder's CMakeLists.txt unless the library gives one.
  if(NOT description)
    file(STRINGS ${CMAKE_CURRENT_LIST_FILE} lines)
    set(description "")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^# ")
        break()
      endif()
      string(REGEX REPLACE "^# *" "" line "${line}")
      string(APPEND description " ${line}")
    endforeach()
    string(STRIP "${description}" description)
  endif()
  if(NOT description)
    set(description "Lyx camera suite: ${name}")
  endif()
  list(REMOVE_DUPLICATES requires)
  list(JOIN requires " " requires)
  list(REMOVE_DUPLICATES extra_libs)
  list(JOIN extra_libs " " extra_libs)
  set(libs "")
  if(kind STREQUAL SHARED)
    get_target_property(out ${name} OUTPUT_NAME)
    set(libs "-L\${libdir} -l${out}")
  endif()
  set(defines "$<TARGET_PROPERTY:${name},INTERFACE_COMPILE_DEFINITIONS>")
  set(pc ${CMAKE_BINARY_DIR}/pkgconfig/${name}.pc)
  file(GENERATE OUTPUT ${pc} CONTENT "prefix=\${pcfiledir}/../..
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}

Name: ${name}
Description: ${description}
Version: ${PROJECT_VERSION}
Requires: ${requires}
Libs: ${libs} ${extra_libs}
Cflags: -I\${includedir}/lyx$<$<BOOL:${defines}>: -D$<JOIN:${defines}, -D>>
")
  install(FILES ${pc} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# The CMake package of everything installed: find_package(Lyx COMPONENTS libgenicamwrap ...) gives
# targets Lyx::<name>. Called once, after every folder has declared its libraries.
function(lyx_install_package)
  include(CMakePackageConfigHelpers)
  set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Lyx)
  install(EXPORT LyxTargets NAMESPACE Lyx:: DESTINATION ${cmake_dir})

  # OpenCV|core and OpenCV|imgproc become one find_dependency(OpenCV COMPONENTS core imgproc).
  get_property(deps GLOBAL PROPERTY LYX_PACKAGE_DEPENDENCIES)
  set(packages "")
  foreach(dep IN LISTS deps)
    string(REPLACE "|" ";" parts ${dep})
    list(GET parts 0 package)
    list(APPEND packages ${package})
    list(LENGTH parts count)
    if(count GREATER 1)
      list(GET parts 1 component)
      list(APPEND components_${package} ${component})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES packages)
  set(LYX_FIND_DEPENDENCIES "")
  foreach(package IN LISTS packages)
    set(line "find_dependency(${package}")
    if(components_${package})
      list(REMOVE_DUPLICATES components_${package})
      list(JOIN components_${package} " " components)
      string(APPEND line " COMPONENTS ${components}")
    endif()
    string(APPEND LYX_FIND_DEPENDENCIES "${line})\n")
  endforeach()
  get_property(LYX_INSTALLED_LIBRARIES GLOBAL PROPERTY LYX_INSTALLED_LIBRARIES)

  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/LyxConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/LyxConfig.cmake INSTALL_DESTINATION ${cmake_dir})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/LyxConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/package/LyxConfig.cmake ${CMAKE_BINARY_DIR}/package/LyxConfigVersion.cmake
    DESTINATION ${cmake_dir})
endfunction()

# The build options every test program's own sources get (see LYX_TEST_OPTIMIZE and LYX_TEST_UNITY).
function(lyx_test_build_options name)
  if(LYX_TEST_OPTIMIZE)
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:${LYX_TEST_OPTIMIZE}>)
  endif()
  if(LYX_TEST_UNITY GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LYX_TEST_UNITY})
    # A fixture in a source's anonymous namespace is a base of tests in that same source, which GCC cannot
    # tell once the source is included into a unit.
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()

# Test sources compiled alone even in a unity build: they define helpers under the names another source of
# their program also uses.
function(lyx_test_sources_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# lyx_add_test(<name> [SERIAL] SOURCES ... [LIBS ...] [INTERNALS ...] [LABELS ...])
# Labels: unit (default), slow (long-running), netns (needs root to create network namespaces); tests in
# LYX_THREADED_DIRS also get threaded.
# SERIAL runs the tests alone, for real-time streaming tests that a busy machine would starve.
# INTERNALS links libraries and also reaches their own headers (src/), for tests of internal classes.
function(lyx_add_test name)
  cmake_parse_arguments(A "SERIAL" "" "SOURCES;LIBS;INTERNALS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  lyx_own_code(${name})
  lyx_test_build_options(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} ${A_INTERNALS} GTest::gmock GTest::gtest_main)
  lyx_reach_internals(${name} ${A_INTERNALS})
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  # The stress tests are built and run on their own by the sanitizer job (target stress_tests).
  if(stress IN_LIST A_LABELS)
    set_property(GLOBAL APPEND PROPERTY LYX_STRESS_TARGETS ${name})
  endif()
  # Tests of the threaded folders also run under the thread sanitizer (label threaded, target threaded_tests).
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(threaded IN LISTS LYX_THREADED_DIRS)
    if(folder STREQUAL threaded OR folder MATCHES "^${threaded}/")
      list(APPEND A_LABELS threaded)
      set_property(GLOBAL APPEND PROPERTY LYX_THREADED_TARGETS ${name})
      break()
    endif()
  endforeach()
  set(serial FALSE)
  if(A_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${LYX_BIN_DIR}
    PROPERTIES LABELS "${A_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" RUN_SERIAL ${serial}
    DISCOVERY_TIMEOUT 60
    # Parameterised cases carry names of their own; a printed value would add raw bytes to them.
    NO_PRETTY_VALUES)
  # The discovery script passes a list of labels on as separate words: a second script, read after the
  # discovered tests, gives them every label.
  list(LENGTH A_LABELS label_count)
  if(label_count GREATER 1)
    set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${labels_script}
      "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${A_LABELS}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
  endif()
endfunction()

# Gives <target> the own headers of the given libraries of ours.
function(lyx_reach_internals target)
  foreach(lib IN LISTS ARGN)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},LYX_INTERNAL_INCLUDES>)
  endforeach()
endfunction()

# lyx_add_benchmark(<name> SOURCES ... [LIBS ...] [INTERNALS ...]) adds a Google Benchmark program run by
# `make bench`.
function(lyx_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;INTERNALS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  lyx_own_code(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} ${A_INTERNALS} benchmark::benchmark)
  lyx_reach_internals(${name} ${A_INTERNALS})
  set_property(GLOBAL APPEND PROPERTY LYX_BENCHMARKS ${name})
endfunction()

# lyx_fuzz_seeds(<target>): whole valid inputs for the network and payload fuzz targets, written by
# scripts/fuzz_seeds.py into ${LYX_FUZZ_SEED_DIR}/<fuzz target>_seeds.
set(LYX_FUZZ_SEED_DIR ${CMAKE_BINARY_DIR}/fuzz)
function(lyx_fuzz_seeds name)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(script ${PROJECT_SOURCE_DIR}/scripts/fuzz_seeds.py)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${script} ${LYX_FUZZ_SEED_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${script}
    COMMENT "Writing the fuzz seeds")
  add_custom_target(${name} DEPENDS ${stamp})
endfunction()

# lyx_add_fuzzer(<target> SOURCES <files> LIBS <libraries> [SEEDS_FROM <seed target>]): a libFuzzer program
# (clang) with the address and undefined-behaviour checks, registered with lyx_fuzz_target.
function(lyx_add_fuzzer name)
  cmake_parse_arguments(A "" "SEEDS_FROM" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  lyx_own_code(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  if(A_SEEDS_FROM)
    add_dependencies(${name} ${A_SEEDS_FROM})
  endif()
  lyx_fuzz_target(${name})
endfunction()

# lyx_fuzz_target(<target> [SEEDS <folder>]): a libFuzzer program that `make fuzz` builds (target
# fuzz_targets); a folder of seeds kept in the tree is copied to ${LYX_FUZZ_SEED_DIR}/<target>_seeds.
function(lyx_fuzz_target name)
  cmake_parse_arguments(A "" "SEEDS" "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY LYX_FUZZ_TARGETS ${name})
  if(A_SEEDS)
    file(GLOB seeds CONFIGURE_DEPENDS ${A_SEEDS}/*)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_seeds.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${A_SEEDS} ${LYX_FUZZ_SEED_DIR}/${name}_seeds
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${seeds}
      COMMENT "Copying the seeds of ${name}")
    add_custom_target(${name}_seeds DEPENDS ${stamp})
    add_dependencies(${name} ${name}_seeds)
  endif()
endfunction()
