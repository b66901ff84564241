# The windows of the service's web editors.
find_package(Qt6 6.4 REQUIRED COMPONENTS Qml Quick QuickControls2 WebEngineCore WebEngineQuick)

qt_add_library(lumaro_editor STATIC)
qt_add_qml_module(lumaro_editor
  URI Lumaro.Editor
  VERSION 1.0
  RESOURCE_PREFIX /qt/qml
  DEPENDENCIES QtQuick QtWebEngine
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Lumaro/Editor
  IMPORT_PATH ${CMAKE_BINARY_DIR}/qml
  QML_FILES EditorWindow.qml
  SOURCES
    editorpolicy.cpp editorpolicy.h
    editorscripts.cpp editorscripts.h
    editorweb.cpp editorweb.h
    editorcompanion.cpp editorcompanion.h
    editorwindows.cpp editorwindows.h
)
target_include_directories(lumaro_editor PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lumaro_editor
  PUBLIC lumaro_service lumaro_platform Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick Qt6::WebEngineCore Qt6::WebEngineQuick
  PRIVATE lumaro_editorplugin)
