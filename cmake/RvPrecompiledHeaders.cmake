# Precompiled headers: the standard library, Qt Core and GoogleTest headers
# that nearly every file includes, parsed once instead of once per file.
# Only system headers go in, so no change of ours ever rebuilds one. Each
# kind of target shares one, built once: Qt code, a Qt test program, Qt-free
# code (position-independent or not) and a Qt-free test program, each with
# hidden symbols or not. A header must suit the file in position independence
# and visibility: GCC only warns (-Winvalid-pch) and reads the headers as
# usual where it doesn't, but clang refuses the file.
option(RV_PRECOMPILED_HEADERS "Precompile the common system headers" ON)

set(RV_PCH_STD <algorithm> <cmath> <cstdint> <functional> <map> <memory> <optional> <set>
    <string> <string_view> <unordered_map> <utility> <vector>)
set(RV_PCH_QT <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QJsonArray> <QJsonObject>
    <QList> <QMap> <QObject> <QPointF> <QPointer> <QRectF> <QString> <QStringList> <QTimer>
    <QUrl> <QVariant>)
set(RV_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# The target that owns the precompiled header of one kind, made on first use.
function(rv_pch_owner kind out)
  set(owner rv_pch_${kind})
  set(${out} ${owner} PARENT_SCOPE)
  if(TARGET ${owner})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Builds the precompiled header of one kind of target.\n")
  endif()
  add_library(${owner} OBJECT ${source})
  set(headers ${RV_PCH_STD})
  if(kind MATCHES "^qt")
    list(APPEND headers ${RV_PCH_QT})
    target_link_libraries(${owner} PRIVATE Qt6::Core)
  endif()
  if(kind MATCHES "test")
    list(APPEND headers ${RV_PCH_TEST})
    target_link_libraries(${owner} PRIVATE GTest::gmock)
  endif()
  if(kind MATCHES "-pic")
    set_target_properties(${owner} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  if(kind MATCHES "-hidden$")
    set_target_properties(${owner} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  set_target_properties(${owner} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_precompile_headers(${owner} PRIVATE ${headers})
endfunction()

# rv_precompile(<target> [QT] [TEST]): gives a target the precompiled header
# of its kind: Qt code (QT; Qt-free code may use Qt's keywords such as "emit"
# as names), a test (TEST) or not. Call it once the target's libraries are
# linked and its visibility set: code that links Qt is position-independent.
function(rv_precompile target)
  cmake_parse_arguments(ARG "QT;TEST" "" "" ${ARGN})
  if(NOT RV_PRECOMPILED_HEADERS)
    return()
  endif()
  if(ARG_QT)
    set(kind qt)
  else()
    set(kind std)
    get_target_property(type ${target} TYPE)
    get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
    rv_linked_libraries(${target} linked)
    if(type STREQUAL "SHARED_LIBRARY" OR pic OR "Qt6::Core" IN_LIST linked)
      set(kind std-pic)
    endif()
  endif()
  if(ARG_TEST)
    string(REPLACE "std" "std-test" kind ${kind})
    string(REPLACE "qt" "qt-test" kind ${kind})
  endif()
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  if(visibility STREQUAL "hidden")
    string(APPEND kind "-hidden")
  endif()
  rv_pch_owner(${kind} owner)
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()
