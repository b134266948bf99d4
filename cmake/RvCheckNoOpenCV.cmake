# Fails when a program loads OpenCV, itself or through a library it loads.
# Run as
#   cmake -DRV_PROGRAMS=<program>[;<program>...] -P cmake/RvCheckNoOpenCV.cmake
# The build refuses OpenCV in an OPENCV_FREE library (cmake/RvAreas.cmake);
# this looks at what the built programs really load.
cmake_minimum_required(VERSION 3.25)
find_program(RV_LDD ldd REQUIRED)

set(loading 0)
foreach(program IN LISTS RV_PROGRAMS)
  execute_process(COMMAND ${RV_LDD} ${program}
                  OUTPUT_VARIABLE loaded ERROR_VARIABLE error RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "ldd can't read ${program}: ${error}")
  endif()
  string(REGEX MATCHALL "libopencv[^ \t\n]*" opencv "${loaded}")
  get_filename_component(name ${program} NAME)
  if(opencv)
    list(REMOVE_DUPLICATES opencv)
    list(JOIN opencv ", " opencv)
    message("${name} loads OpenCV: ${opencv}")
    math(EXPR loading "${loading} + 1")
  endif()
endforeach()

if(loading GREATER 0)
  message(FATAL_ERROR "${loading} program(s) load OpenCV.")
endif()
list(LENGTH RV_PROGRAMS count)
message(STATUS "None of ${count} program(s) loads OpenCV.")
