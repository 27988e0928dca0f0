# Test helpers for Qt widget code: offscreen unit tests and Xvfb screenshot tests (label gui).
set(LYX_GUITEST_DIR ${CMAKE_CURRENT_LIST_DIR})

# lyx_add_qt_test(<name> SOURCES ... [LIBS ...]): a GoogleTest program with a QApplication, run offscreen.
function(lyx_add_qt_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  lyx_add_test(${name} SOURCES ${A_SOURCES} LIBS lyxguitest_main lyxguitest ${A_LIBS})
endfunction()

# lyx_add_gui_test(<name> SOURCES ... [LIBS ...] [LABELS ...]): real windows under xvfb-run, each test saving a
# screenshot into build/screenshots for people to look at. Skipped with a message without xvfb-run.
function(lyx_add_gui_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  lyx_own_code(${name})
  lyx_test_build_options(${name})
  target_link_libraries(${name} PRIVATE lyxguitest_main lyxguitest ${A_LIBS} GTest::gmock)
  add_test(NAME ${name}
    COMMAND bash ${LYX_GUITEST_DIR}/run_under_xvfb.sh $<TARGET_FILE:${name}>
    WORKING_DIRECTORY ${LYX_BIN_DIR})
  set_tests_properties(${name} PROPERTIES LABELS "gui;${A_LABELS}" SKIP_RETURN_CODE 77 TIMEOUT 120
    ENVIRONMENT "LYX_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
endfunction()
