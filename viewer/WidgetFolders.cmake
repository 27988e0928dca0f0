# Common set-up of the viewer's Qt widget folders: Qt, forms and meta-objects, icons, GUI tests.
find_package(Qt5 REQUIRED COMPONENTS Widgets)
include(${CMAKE_CURRENT_LIST_DIR}/artwork/Icons.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/testsupport/GuiTests.cmake)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOUIC ON)
