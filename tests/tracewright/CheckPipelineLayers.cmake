# Checks that Tracewright's stages, fills, image operations and modes include
# of pipeline/ only its configuration records (pipeline/config/), and that
# those records include neither the stages nor the fills nor the rest of
# pipeline/: the builder and runner sit above the stages, the records below.
# Run as
#   cmake -DRV_LIBRARY_ROOT=<folder holding include/tracewright and src> -P CheckPipelineLayers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT IS_DIRECTORY "${RV_LIBRARY_ROOT}")
  message(FATAL_ERROR "No library folder at '${RV_LIBRARY_ROOT}'.")
endif()

# Both spellings of a header: public ("tracewright/pipeline/X.h") and
# private ("pipeline/X.h").
set(violations 0)
function(rv_check_folder folder forbidden allowed why)
  file(GLOB_RECURSE files "${RV_LIBRARY_ROOT}/include/tracewright/${folder}/*.h"
                          "${RV_LIBRARY_ROOT}/src/${folder}/*.h"
                          "${RV_LIBRARY_ROOT}/src/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
      string(REGEX REPLACE "^tracewright/" "" header "${header}")
      if(NOT header MATCHES "${forbidden}" OR (allowed AND header MATCHES "${allowed}"))
        continue()
      endif()
      file(RELATIVE_PATH shown "${RV_LIBRARY_ROOT}" "${file}")
      message("${shown} includes \"${header}\": ${why}.")
      math(EXPR violations "${violations} + 1")
    endforeach()
  endforeach()
  set(violations ${violations} PARENT_SCOPE)
endfunction()

foreach(folder IN ITEMS fill stages image modes)
  rv_check_folder(${folder} "^pipeline/" "^pipeline/config/"
                  "${folder}/ may include of pipeline/ only its configuration records")
endforeach()
rv_check_folder(pipeline/config "^(pipeline|stages|fill)/" "^pipeline/config/"
                "the configuration records sit below the stages, the fills and the builder")

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) reach above the pipeline's configuration records.")
endif()
message(STATUS "Stages, fills, images and modes include only the pipeline's configuration records.")
