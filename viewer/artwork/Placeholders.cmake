# lyx_placeholder_images(<target> <owner>): compiles the placeholder images that placeholders.txt gives
# to <owner> into <target> as Qt resources (":/Resources/icons/..."). They are drawn at configure time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(LYX_ARTWORK_DIR ${CMAKE_CURRENT_LIST_DIR})

function(lyx_placeholder_images target owner)
  set(out ${CMAKE_BINARY_DIR}/artwork)
  get_property(listing GLOBAL PROPERTY LYX_PLACEHOLDER_LISTING)
  if(NOT listing)
    execute_process(
      COMMAND ${Python3_EXECUTABLE} ${LYX_ARTWORK_DIR}/make_placeholders.py ${LYX_ARTWORK_DIR}/placeholders.txt ${out}
      OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "placeholder images could not be drawn")
    endif()
    set_property(GLOBAL PROPERTY LYX_PLACEHOLDER_LISTING "${listing}")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
      ${LYX_ARTWORK_DIR}/make_placeholders.py ${LYX_ARTWORK_DIR}/placeholders.txt)
  endif()
  set(files "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^${owner}\t(.*)$")
      string(APPEND files "    <file alias=\"${CMAKE_MATCH_1}\">${owner}/${CMAKE_MATCH_1}</file>\n")
    endif()
  endforeach()
  set(qrc ${out}/${owner}_placeholders.qrc)
  file(CONFIGURE OUTPUT ${qrc} CONTENT "<RCC>\n  <qresource prefix=\"/\">\n${files}  </qresource>\n</RCC>\n")
  target_sources(${target} PRIVATE ${qrc})
  set_target_properties(${target} PROPERTIES AUTORCC ON)
endfunction()
