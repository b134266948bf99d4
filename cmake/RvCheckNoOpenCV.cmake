# Fails when a program loads OpenCV, itself or through a library it loads;
# with RV_OPENCV_ALLOWED, when it loads a module of OpenCV not in that list.
# With RV_LIBRARY=<name>[;<name>...] the same for lib<name> (curl, say)
# instead of OpenCV. Run as
#   cmake -DRV_PROGRAMS=<program>[;<program>...] [-DRV_OPENCV_ALLOWED=core;imgproc]
#         [-DRV_LIBRARY=<name>[;<name>...]] -P cmake/RvCheckNoOpenCV.cmake
# The build refuses OpenCV in an OPENCV_FREE library (cmake/RvAreas.cmake);
# this looks at what the built programs really load.
cmake_minimum_required(VERSION 3.25)
find_program(RV_LDD ldd REQUIRED)

set(what "OpenCV")
if(RV_LIBRARY)
  list(JOIN RV_LIBRARY ", " what)
else()
  set(RV_LIBRARY opencv)
endif()
list(JOIN RV_LIBRARY "|" names)

set(loading 0)
foreach(program IN LISTS RV_PROGRAMS)
  execute_process(COMMAND ${RV_LDD} ${program}
                  OUTPUT_VARIABLE loaded ERROR_VARIABLE error RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "ldd can't read ${program}: ${error}")
  endif()
  string(REGEX MATCHALL "lib(${names})[^ \t\n]*" found "${loaded}")
  set(refused)
  foreach(library IN LISTS found)
    # libopencv_imgproc.so.406 is the module "imgproc".
    string(REGEX REPLACE "^libopencv_([^.]*).*$" "\\1" module "${library}")
    if(NOT module IN_LIST RV_OPENCV_ALLOWED)
      list(APPEND refused ${library})
    endif()
  endforeach()
  get_filename_component(name ${program} NAME)
  if(refused)
    list(REMOVE_DUPLICATES refused)
    list(JOIN refused ", " refused)
    message("${name} loads ${what}: ${refused}")
    math(EXPR loading "${loading} + 1")
  endif()
endforeach()

if(RV_OPENCV_ALLOWED)
  list(JOIN RV_OPENCV_ALLOWED ", " allowed)
  set(what "${what} beyond ${allowed}")
endif()
if(loading GREATER 0)
  message(FATAL_ERROR "${loading} program(s) load ${what}.")
endif()
list(LENGTH RV_PROGRAMS count)
message(STATUS "None of ${count} program(s) loads ${what}.")
