# The program's areas and who may use whom. Each area's CMakeLists.txt
# declares its library with rv_add_area(), naming the areas it uses; an area
# may use only areas on lower floors, and the build refuses anything else.
# The test "Layering.IncludesFollowTheAreas" checks the same for every
# #include of every file in an area's folder.

# From the ground up; the areas of one floor don't use each other (but for
# the uses listed below). An area that doesn't exist yet keeps its place here.
set(RV_AREA_FLOORS
  "base"
  "tracewright"
  "quillon-engine|gcodecore"
  "settings"
  "tools"
  "gcode|text|template"
  "renderer|document|plotter"
  "project|queue|imagetool|templateeditor"
  "app")
# Uses within one floor that the design makes, as "<area>><used area>": the
# G-code core orders paths with the text engine's keyed random numbers;
# the document controller and its pages hold the preview's curve grouping;
# a template built from a text document reads the styled text's model.
set(RV_AREA_SIDE_USES "gcodecore>quillon-engine" "document>renderer" "template>text")

function(rv_area_floor area out)
  set(floor 0)
  foreach(areas IN LISTS RV_AREA_FLOORS)
    string(REPLACE "|" ";" areas "${areas}")
    if(area IN_LIST areas)
      set(${out} ${floor} PARENT_SCOPE)
      return()
    endif()
    math(EXPR floor "${floor} + 1")
  endforeach()
  message(FATAL_ERROR "Area '${area}' has no floor: place it in RV_AREA_FLOORS (cmake/RvAreas.cmake).")
endfunction()

# rv_add_area(<area> SOURCES <file>... [TARGET <library>] [SHARED] [QT_FREE]
#             [OPENCV_FREE] [QML_METATYPES] [POSITION_INDEPENDENT]
#             [INCLUDE_PREFIX <folder>] [USES <area>...]
#             [LINKS <library>...] [PRIVATE_LINKS <library>...])
#   Adds the area's library (rv_<area> unless TARGET names it) from sources
#   in the calling folder and links it with the libraries of the areas it
#   USES, each the area's first library unless written "<area>:<library>"
#   to name another of its libraries (a Qt-free one, say). An area under
#   src/ is included as "<area>/File.h"; a library
#   under libs/ names the folder of its public headers with INCLUDE_PREFIX.
#   QT_FREE: the library and everything it links must do without Qt.
#   OPENCV_FREE: the same for OpenCV (a program of the G-code core loads none).
#   SHARED: always a shared library; the others are shared only when
#   RV_SHARED_AREAS is on (the test build), static in the shipped program.
#   QML_METATYPES: the application's QML module registers classes of this
#   library as foreign types (src/app/QmlForeignTypes.h), which needs moc's
#   description of them; the library itself stays free of QtQml for that.
#   POSITION_INDEPENDENT: position-independent code also in a static library
#   (a shared one links it), with the precompiled header made so.
#   Call it again with TARGET for a further library of the same area.
function(rv_add_area area)
  cmake_parse_arguments(ARG "SHARED;QT_FREE;OPENCV_FREE;QML_METATYPES;POSITION_INDEPENDENT" "TARGET;INCLUDE_PREFIX" "SOURCES;USES;LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT ARG_TARGET)
    set(ARG_TARGET rv_${area})
  endif()
  set(kind STATIC)
  if(ARG_SHARED OR RV_SHARED_AREAS)
    set(kind SHARED)
  endif()

  rv_area_floor(${area} floor)
  set(uses)
  set(usedAreas)
  foreach(used IN LISTS ARG_USES)
    set(namedTarget)
    if(used MATCHES "^([^:]+):(.+)$")
      set(used ${CMAKE_MATCH_1})
      set(namedTarget ${CMAKE_MATCH_2})
    endif()
    list(APPEND usedAreas ${used})
    rv_area_floor(${used} usedFloor)
    if(NOT usedFloor LESS floor AND NOT "${area}>${used}" IN_LIST RV_AREA_SIDE_USES)
      message(FATAL_ERROR "Area '${area}' may not use area '${used}': '${used}' is not below it "
                          "(cmake/RvAreas.cmake).")
    endif()
    get_property(usedTargets GLOBAL PROPERTY RV_AREA_${used}_TARGETS)
    if(NOT usedTargets)
      message(FATAL_ERROR "Area '${area}' uses area '${used}', which has no library.")
    endif()
    # The area's first library is the one others link unless one is named.
    list(GET usedTargets 0 usedTarget)
    if(namedTarget)
      if(NOT namedTarget IN_LIST usedTargets)
        message(FATAL_ERROR "Area '${area}' names '${namedTarget}', which is no library of area '${used}'.")
      endif()
      set(usedTarget ${namedTarget})
    endif()
    list(APPEND uses ${usedTarget})
  endforeach()

  add_library(${ARG_TARGET} ${kind} ${ARG_SOURCES})
  if(ARG_POSITION_INDEPENDENT)
    set_target_properties(${ARG_TARGET} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "^${RV_SOURCE_ROOT}/")
    target_include_directories(${ARG_TARGET} PUBLIC ${RV_SOURCE_ROOT})
  endif()
  target_link_libraries(${ARG_TARGET} PUBLIC ${uses} ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  if(ARG_QML_METATYPES)
    qt_extract_metatypes(${ARG_TARGET})
  endif()
  if(ARG_SOURCES AND ARG_QT_FREE)
    rv_precompile(${ARG_TARGET})
  elseif(ARG_SOURCES)
    rv_precompile(${ARG_TARGET} QT)
  endif()

  get_property(known GLOBAL PROPERTY RV_AREAS)
  if(NOT area IN_LIST known)
    set_property(GLOBAL APPEND PROPERTY RV_AREAS ${area})
    set(prefix ${area})
    if(ARG_INCLUDE_PREFIX)
      set(prefix ${ARG_INCLUDE_PREFIX})
    endif()
    set_property(GLOBAL PROPERTY RV_AREA_${area}_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL PROPERTY RV_AREA_${area}_PREFIX ${prefix})
  endif()
  set_property(GLOBAL APPEND PROPERTY RV_AREA_${area}_TARGETS ${ARG_TARGET})
  set_property(GLOBAL APPEND PROPERTY RV_AREA_${area}_USES ${usedAreas})
  if(ARG_QT_FREE)
    set_property(GLOBAL APPEND PROPERTY RV_QT_FREE_TARGETS ${ARG_TARGET})
  endif()
  if(ARG_OPENCV_FREE)
    set_property(GLOBAL APPEND PROPERTY RV_OPENCV_FREE_TARGETS ${ARG_TARGET})
  endif()
endfunction()

# Every library a target links, directly or through others.
function(rv_linked_libraries target out)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND pending ${aliased})
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(linked ${current} ${property})
      if(linked)
        foreach(library IN LISTS linked)
          # $<LINK_ONLY:x> of a static library's private links.
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
          list(APPEND pending ${library})
        endforeach()
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Refuses a library of the targets in the global property that links one
# whose name matches the pattern, directly or through others.
function(rv_refuse_linked property pattern what)
  get_property(targets GLOBAL PROPERTY ${property})
  foreach(target IN LISTS targets)
    rv_linked_libraries(${target} linked)
    foreach(library IN LISTS linked)
      if(library MATCHES "${pattern}")
        message(FATAL_ERROR "${target} must stay free of ${what} but links ${library}.")
      endif()
    endforeach()
  endforeach()
endfunction()

# Called once every area is declared: refuses Qt in a Qt-free library and
# OpenCV in an OpenCV-free one, and writes what the include test reads, one
# area a line:
# <area>|<folder>|<include prefix>|<areas it may use, the ones it uses through others included>
function(rv_finish_areas)
  rv_refuse_linked(RV_QT_FREE_TARGETS "^Qt[0-9]*::" Qt)
  # OpenCV's targets (opencv_core, ...) or a library file of it.
  rv_refuse_linked(RV_OPENCV_FREE_TARGETS "^opencv_|(^|/)libopencv_" OpenCV)

  get_property(areas GLOBAL PROPERTY RV_AREAS)
  set(table "")
  foreach(area IN LISTS areas)
    get_property(folder GLOBAL PROPERTY RV_AREA_${area}_FOLDER)
    get_property(prefix GLOBAL PROPERTY RV_AREA_${area}_PREFIX)
    set(allowed)
    get_property(pending GLOBAL PROPERTY RV_AREA_${area}_USES)
    while(pending)
      list(POP_FRONT pending used)
      if(NOT used IN_LIST allowed)
        list(APPEND allowed ${used})
        get_property(further GLOBAL PROPERTY RV_AREA_${used}_USES)
        list(APPEND pending ${further})
      endif()
    endwhile()
    list(JOIN allowed "," allowed)
    string(APPEND table "${area}|${folder}|${prefix}|${allowed}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/rv_areas.txt "${table}")
endfunction()
