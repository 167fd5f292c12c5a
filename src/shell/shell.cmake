# velmora_shell: the shell's controllers (modes, commands, start-up and quit). Qt Core only.
set(SHELL_CORE_FILES
  ShellMode.h ModeTable.h ModeTable.cpp ShellView.h DesktopPort.h ShellState.h ShellPicture.h
  CommandRegistry.h CommandRegistry.cpp CommandCatalog.h CommandCatalog.cpp MailRunState.h MailRunState.cpp
  WindowSizeRules.h WindowSizeRules.cpp InstanceGuard.h InstanceGuard.cpp
  StartupController.h StartupController.cpp ShellController.h ShellController.cpp
)
list(TRANSFORM SHELL_CORE_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/core/)
add_library(velmora_shell STATIC ${SHELL_CORE_FILES})
target_link_libraries(velmora_shell PUBLIC velmora_foundation Qt6::Core)

# velmora_shell_ui: the main window and the shell's small windows. Qt Widgets.
set(SHELL_UI_FILES
  ShellPictureList.h ShellPictureList.cpp
  TfrmMain.h TfrmMain.cpp TfrmMainActions.cpp TfrmMainMenus.cpp TfrmMainPages.cpp TfrmMainPanel.cpp TfrmMainRun.cpp
  TfrmAbout.h TfrmAbout.cpp TfrmSplash.h TfrmSplash.cpp TformHintArea.h TformHintArea.cpp
)
set(SHELL_UI_PRESENT TRUE)
foreach(f ${SHELL_UI_FILES})
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/window/${f})
    set(SHELL_UI_PRESENT FALSE)
  endif()
endforeach()
if(SHELL_UI_PRESENT)
  list(TRANSFORM SHELL_UI_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/window/)
  add_library(velmora_shell_ui STATIC ${SHELL_UI_FILES})
  target_link_libraries(velmora_shell_ui PUBLIC velmora_shell Qt6::Widgets Qt6::Gui)
  foreach(lib velmora_shell_widgets velmora_help_ui velmora_mail_ui)
    if(TARGET ${lib})
      target_link_libraries(velmora_shell_ui PUBLIC ${lib})
    endif()
  endforeach()
endif()
