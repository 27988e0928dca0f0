# Steps of the install test (cmake -P): STEP=install fills PREFIX; STEP=consumer builds and runs the
# consumer project against PREFIX alone; STEP=example builds another project against PREFIX alone.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${result}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# Fails when `text` names the source or build tree anywhere but in the given allowed folders.
function(expect_no_tree_paths what text)
  foreach(allowed IN LISTS ARGN)
    string(REPLACE "${allowed}" "" text "${text}")
  endforeach()
  foreach(tree ${SOURCE_DIR} ${BUILD_DIR})
    string(FIND "${text}" "${tree}" at)
    if(NOT at EQUAL -1)
      string(SUBSTRING "${text}" ${at} 200 around)
      message(FATAL_ERROR "${what} reaches into ${tree}: ...${around}")
    endif()
  endforeach()
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
  # Tests, fixtures and test-only libraries stay in the build tree.
  file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
  foreach(file IN LISTS installed)
    if(file MATCHES "(^|/)[^/]*(test|mock|gevsim|fixture)[^/]*$" AND NOT file MATCHES "^bin/[a-z]+test$")
      message(FATAL_ERROR "a test-only file was installed: ${file}")
    endif()
  endforeach()
  foreach(needed lib/cmake/Lyx/LyxConfig.cmake lib/cmake/Lyx/LyxTargets.cmake lib/pkgconfig/libgenicamwrap.pc
                 lib/libgenicamwrap.so lib/gevproducer.cti include/lyx/RODIDEZORI/RODIDEZORI.h
                 bin/Configuration.ini)
    if(NOT EXISTS ${PREFIX}/${needed})
      message(FATAL_ERROR "the installed tree lacks ${needed}")
    endif()
  endforeach()
  # Export headers sit in their libraries' folders, beside the headers that include them.
  file(GLOB loose RELATIVE ${PREFIX} ${PREFIX}/include/lyx/*_export.h)
  if(loose)
    message(FATAL_ERROR "export headers loose at the top of the include tree: ${loose}")
  endif()
  # No pkg-config description stops mid-sentence.
  file(GLOB pc_files ${PREFIX}/lib/pkgconfig/*.pc)
  foreach(pc IN LISTS pc_files)
    file(STRINGS ${pc} description REGEX "^Description: ")
    if(description MATCHES "[,;:(]$")
      message(FATAL_ERROR "${pc}: the description stops mid-sentence: ${description}")
    endif()
  endforeach()
  # Settings files already in place are the user's: a second install keeps them.
  file(WRITE ${PREFIX}/bin/Configuration.ini "[user]\n")
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
  file(READ ${PREFIX}/bin/Configuration.ini settings)
  if(NOT settings STREQUAL "[user]\n")
    message(FATAL_ERROR "a second install replaced the user's Configuration.ini")
  endif()
  # No installed program or library has an empty or relative run-path entry.
  run(${CMAKE_COMMAND} -DDIR=${PREFIX} -DREADELF=${READELF} -P ${CMAKE_CURRENT_LIST_DIR}/../check_run_paths.cmake)
  # The package and the pkg-config files point only into the installed tree.
  file(GLOB_RECURSE package_files ${PREFIX}/lib/cmake/*.cmake ${PREFIX}/lib/pkgconfig/*.pc)
  foreach(file IN LISTS package_files)
    file(READ ${file} text)
    expect_no_tree_paths(${file} "${text}" ${PREFIX})
  endforeach()

elseif(STEP STREQUAL "consumer")
  # The project is copied out so that nothing but its own files and the prefix is in reach.
  file(REMOVE_RECURSE ${WORK})
  file(COPY ${PROJECT_DIR}/ DESTINATION ${WORK}/src)
  run(${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
  run(${CMAKE_COMMAND} --build ${WORK}/build)
  file(READ ${WORK}/build/build.ninja ninja)
  expect_no_tree_paths("the consumer's build" "${ninja}" ${WORK} ${PREFIX})
  run(${WORK}/build/lyx_consumer)
  message(STATUS "through the package: ${run_output}")

  # The same program built from the pkg-config files alone.
  set(ENV{PKG_CONFIG_PATH} ${PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_LIBDIR} ${PREFIX}/lib/pkgconfig:/usr/lib/x86_64-linux-gnu/pkgconfig:/usr/lib/pkgconfig:/usr/share/pkgconfig)
  file(STRINGS ${WORK}/src/pkgconfig_modules.txt modules)
  run(pkg-config --cflags --libs ${modules})
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  expect_no_tree_paths("pkg-config flags" "${flags}" ${PREFIX})
  run(${CXX} -std=c++20 -o ${WORK}/lyx_consumer_pc ${WORK}/src/consumer.cpp ${flags} -Wl,-rpath,${PREFIX}/lib)
  run(${WORK}/lyx_consumer_pc)
  message(STATUS "through pkg-config: ${run_output}")
elseif(STEP STREQUAL "example")
  # A project of PROJECT_DIR plus the SOURCES it builds, copied out and built against PREFIX alone.
  file(REMOVE_RECURSE ${WORK})
  file(COPY ${PROJECT_DIR}/ DESTINATION ${WORK}/src)
  file(COPY ${SOURCES} DESTINATION ${WORK}/src)
  run(${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
  run(${CMAKE_COMMAND} --build ${WORK}/build)
  file(READ ${WORK}/build/build.ninja ninja)
  expect_no_tree_paths("the example's build" "${ninja}" ${WORK} ${PREFIX})
else()
  message(FATAL_ERROR "STEP must be install, consumer or example")
endif()
