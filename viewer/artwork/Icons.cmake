# lyx_icon_resources(<target> <owner>): compiles the icons that icons.txt gives to <owner> into <target> as Qt
# resources. The list is read at configure time; the pictures are rendered from their SVG sources at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(Qt5 REQUIRED COMPONENTS Gui Svg)
set(LYX_ARTWORK_DIR ${CMAKE_CURRENT_LIST_DIR})

function(_lyx_icon_render_rules out)
  file(STRINGS ${out}/render_list.txt renders)
  set(outputs "")
  set(sources "")
  foreach(line IN LISTS renders)
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 file)
    list(GET fields 2 svg)
    list(APPEND outputs ${file})
    list(APPEND sources ${svg})
  endforeach()
  list(REMOVE_DUPLICATES sources)
  add_executable(lyx_icon_render ${LYX_ARTWORK_DIR}/icon_render.cpp)
  lyx_own_code(lyx_icon_render)
  target_link_libraries(lyx_icon_render PRIVATE Qt5::Gui Qt5::Svg)
  set(stamp ${out}/rendered.stamp)
  add_custom_command(OUTPUT ${stamp} BYPRODUCTS ${outputs}
    COMMAND lyx_icon_render ${out}/render_list.txt
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS lyx_icon_render ${out}/render_list.txt ${sources}
    COMMENT "Rendering the viewer's icons" VERBATIM)
  add_custom_target(lyx_icons DEPENDS ${stamp})
  # Every image a form, style sheet or source names is compiled in, and no two actions share a picture.
  add_test(NAME artwork_resources
    COMMAND ${Python3_EXECUTABLE} ${LYX_ARTWORK_DIR}/check_references.py ${LYX_ARTWORK_DIR}/icons.txt
      ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/viewer ${PROJECT_SOURCE_DIR}/imageview)
endfunction()

function(lyx_icon_resources target owner)
  set(out ${CMAKE_BINARY_DIR}/artwork)
  get_property(listing GLOBAL PROPERTY LYX_ICON_LISTING)
  if(NOT listing)
    execute_process(
      COMMAND ${Python3_EXECUTABLE} ${LYX_ARTWORK_DIR}/icons.py ${LYX_ARTWORK_DIR}/icons.txt ${out}
      OUTPUT_VARIABLE listing ERROR_VARIABLE problems RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "icons.txt: ${problems}(the icon theme comes from scripts/setup.sh)")
    endif()
    set_property(GLOBAL PROPERTY LYX_ICON_LISTING "${listing}")
    file(GLOB own_svgs ${LYX_ARTWORK_DIR}/svg/*.svg)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
      ${LYX_ARTWORK_DIR}/icons.py ${LYX_ARTWORK_DIR}/icons.txt ${own_svgs})
    _lyx_icon_render_rules(${out})
  endif()
  set(files "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^${owner}\t(.*)$")
      string(APPEND files "    <file alias=\"${CMAKE_MATCH_1}\">${owner}/${CMAKE_MATCH_1}</file>\n")
    endif()
  endforeach()
  set(qrc ${out}/${owner}_icons.qrc)
  file(CONFIGURE OUTPUT ${qrc} CONTENT "<RCC>\n  <qresource prefix=\"/\">\n${files}  </qresource>\n</RCC>\n")
  target_sources(${target} PRIVATE ${qrc})
  set_target_properties(${target} PROPERTIES AUTORCC ON)
  add_dependencies(${target} lyx_icons)
endfunction()
