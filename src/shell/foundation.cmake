# velmora_foundation: record codec, text and file helpers, profile store, password protection.
# Qt Core only.
set(FOUNDATION_FILES
  RecordKinds.h TransportSecurity.h PasswordVault.h MessageBoxPort.h MessageKinds.h
  ConversionError.h
  RecordCodec.h RecordCodec.cpp RecordValueText.cpp
  TextUtils.h TextUtils.cpp
  StoreFile.h StoreFile.cpp
  StoreError.h StoreIo.h StoreIo.cpp StoreCommit.h StoreCommit.cpp
  SettingsList.h SettingsList.cpp
  ProfileStore.h ProfileStore.cpp
  PasswordVault.cpp
)
list(TRANSFORM FOUNDATION_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/foundation/)
add_library(velmora_foundation STATIC ${FOUNDATION_FILES})
set_target_properties(velmora_foundation PROPERTIES LINKER_LANGUAGE CXX)
target_link_libraries(velmora_foundation PUBLIC Qt6::Core PRIVATE PkgConfig::SODIUM)
