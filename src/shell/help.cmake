# velmora_help: help topic names, context numbers and help page locations (Qt Core).
# velmora_help_ui: the help window (Qt Widgets).
add_library(velmora_help STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/help/HelpTopics.h
  ${CMAKE_CURRENT_SOURCE_DIR}/help/HelpTopics.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/help/HelpViewerPort.h)
target_link_libraries(velmora_help PUBLIC Qt6::Core)

add_library(velmora_help_ui STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/help/THelpWindow.h
  ${CMAKE_CURRENT_SOURCE_DIR}/help/THelpWindow.cpp)
target_link_libraries(velmora_help_ui PUBLIC velmora_help velmora_shell_widgets Qt6::Widgets)
