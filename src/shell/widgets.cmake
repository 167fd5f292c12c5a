# velmora_shell_widgets: the message box, the task link panel family and the dialog title strip
# and button bar (Qt Widgets).
set(SHELL_WIDGET_FILES
  TfrmMsgBox.h TfrmMsgBox.cpp
  WidgetMessageBox.h WidgetMessageBox.cpp
  TImageList.h TImageList.cpp
  LinkAccessible.h LinkAccessible.cpp
  MouseClick.h
  TLinkImage.h TLinkImage.cpp
  TLink.h TLink.cpp
  TLinkPanel.h TLinkPanel.cpp
  TLinkBand.h TLinkBand.cpp
  TLinkPanelManager.h TLinkPanelManager.cpp
  DialogFrame.h DialogFrame.cpp
  ResultDialog.h ResultDialog.cpp
  TitleStripMover.h TitleStripMover.cpp
  ProgramPictures.h ProgramPictures.cpp
  ListRows.h ListRows.cpp
  CheckBoxRowDelegate.h CheckBoxRowDelegate.cpp
)
list(TRANSFORM SHELL_WIDGET_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/widgets/)
add_library(velmora_shell_widgets STATIC ${SHELL_WIDGET_FILES})
target_link_libraries(velmora_shell_widgets PUBLIC velmora_foundation Qt6::Widgets)

# The program's own pictures (SVG), compiled in under ":/pictures/".
find_package(Qt6 REQUIRED COMPONENTS Svg)
target_link_libraries(velmora_shell_widgets PRIVATE Qt6::Svg)
file(GLOB VELMORA_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/pictures/*.svg)
qt_add_resources(velmora_shell_widgets velmora_pictures
  PREFIX /pictures
  BASE ${CMAKE_SOURCE_DIR}/resources/pictures
  FILES ${VELMORA_PICTURES})
