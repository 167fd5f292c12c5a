# Precompiled headers. Every C++ target of the tree reuses one of four precompiled header sets,
# chosen by what it links: Qt Core, Qt Widgets, and each of them with GoogleTest for the tests.
# velmora_mail has its own set with GMime. The sets are compiled once, by small carrier libraries
# that link exactly what their users link, so GCC accepts them for every user (-Winvalid-pch
# reports any it refuses). Only Qt's, GMime's, GoogleTest's and the standard library's headers are
# in the sets, never the program's own: editing a source file never rebuilds a set.
#
# velmora_use_precompiled_headers() runs once, after every folder is added.

# Clang refuses a precompiled header whose macros differ from the user's at all; the fuzz build
# (clang) compiles without them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(velmora_pch_default ON)
else()
  set(velmora_pch_default OFF)
endif()
option(VELMORA_PCH "Precompile the Qt, GMime and GoogleTest headers" ${velmora_pch_default})

set(VELMORA_PCH_CORE_HEADERS
  <QString> <QStringList> <QList> <QByteArray> <QHash> <QSet> <QMap> <QVariant> <QObject>
  <QDateTime> <QFile> <QDir> <QFileInfo> <QTimer> <QPointer> <QRegularExpression>
  <QCoreApplication> <QTemporaryDir>
  <algorithm> <functional> <memory> <optional> <stdexcept> <vector>)
set(VELMORA_PCH_WIDGETS_HEADERS ${VELMORA_PCH_CORE_HEADERS}
  <QWidget> <QApplication> <QDialog> <QLabel> <QPushButton> <QToolButton> <QCheckBox> <QLineEdit>
  <QTextEdit> <QBoxLayout> <QStackedWidget> <QTreeWidget> <QHeaderView> <QAction> <QMenu>
  <QMenuBar> <QPainter> <QIcon>)
# QtTest is left out: its headers use QT_TESTCASE_BUILDDIR, which differs in every test folder.
set(VELMORA_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# A carrier compiles one set with the flags its users have.
function(velmora_pch_carrier name)
  cmake_parse_arguments(C "" "" "LINKS;HEADERS" ${ARGN})
  add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch/PchCarrier.cpp)
  target_link_libraries(${name} PRIVATE ${C_LINKS})
  target_precompile_headers(${name} PRIVATE ${C_HEADERS})
endfunction()

# Sets <out> to TRUE when <target> links <wanted> directly or through the libraries it links.
function(velmora_links_to target wanted out)
  get_property(known GLOBAL PROPERTY velmora_links_${target}_${wanted} SET)
  if(known)
    get_property(result GLOBAL PROPERTY velmora_links_${target}_${wanted})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set(result FALSE)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UNKNOWN_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
    get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
    if(ilibs)
      list(APPEND libs ${ilibs})
    endif()
  endif()
  foreach(lib IN LISTS libs)
    if(lib STREQUAL wanted)
      set(result TRUE)
      break()
    endif()
    if(TARGET "${lib}")
      get_target_property(aliased ${lib} ALIASED_TARGET)
      if(aliased)
        set(lib ${aliased})
      endif()
      velmora_links_to(${lib} ${wanted} found)
      if(found)
        set(result TRUE)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY velmora_links_${target}_${wanted} ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(velmora_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    velmora_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(velmora_use_precompiled_headers)
  if(NOT VELMORA_PCH)
    return()
  endif()
  velmora_pch_carrier(velmora_pch_core LINKS Qt6::Core HEADERS ${VELMORA_PCH_CORE_HEADERS})
  velmora_pch_carrier(velmora_pch_widgets LINKS Qt6::Widgets HEADERS ${VELMORA_PCH_WIDGETS_HEADERS})
  set(carriers velmora_pch_core velmora_pch_widgets)
  if(VELMORA_TESTS)
    # The test folders' own imported targets are not seen from here.
    find_package(GTest REQUIRED)
    velmora_pch_carrier(velmora_pch_test_core LINKS Qt6::Core GTest::gtest GTest::gmock
                        HEADERS ${VELMORA_PCH_CORE_HEADERS} ${VELMORA_PCH_TEST_HEADERS})
    velmora_pch_carrier(velmora_pch_test_widgets LINKS Qt6::Widgets GTest::gtest GTest::gmock
                        HEADERS ${VELMORA_PCH_WIDGETS_HEADERS} ${VELMORA_PCH_TEST_HEADERS})
    list(APPEND carriers velmora_pch_test_core velmora_pch_test_widgets)
    # The tests keep line tables only (tests/CMakeLists.txt); their sets are made the same way.
    foreach(carrier velmora_pch_test_core velmora_pch_test_widgets)
      target_compile_options(${carrier} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
    endforeach()
  endif()
  # velmora_mail: the Qt Core set with GMime, compiled with the library's own flags.
  target_precompile_headers(velmora_mail PRIVATE ${VELMORA_PCH_CORE_HEADERS} <QSslSocket>
                            ${CMAKE_SOURCE_DIR}/cmake/pch/GMimePch.h)

  velmora_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$"
       OR target IN_LIST carriers OR target STREQUAL "velmora_mail")
      continue()
    endif()
    velmora_links_to(${target} Qt6::Core qt)
    if(NOT qt)
      continue()
    endif()
    velmora_links_to(${target} Qt6::Widgets widgets)
    velmora_links_to(${target} GTest::gtest gtest)
    if(gtest)
      set(set test_)
    else()
      set(set)
    endif()
    if(widgets)
      string(APPEND set widgets)
    else()
      string(APPEND set core)
    endif()
    target_precompile_headers(${target} REUSE_FROM velmora_pch_${set})
  endforeach()
endfunction()
