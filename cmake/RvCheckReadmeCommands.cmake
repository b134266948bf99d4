# Runs the commands of a README's code blocks that are marked to be run by
# this check (a line "<!-- run-by-test -->" right before the block), one
# line at a time from the source root, and fails on the first that fails.
# Run as
#   cmake -DRV_README=<file> -DRV_ROOT=<source root> -DRV_BUILD=<test build>
#         -DRV_WORK=<scratch folder> -P cmake/RvCheckReadmeCommands.cmake
# The README names the test build "build/tests/" and scratch files "/tmp/":
# both are replaced by the folders given, so that a build elsewhere runs its
# own programs and parallel runs don't share files.
cmake_minimum_required(VERSION 3.25)
foreach(required RV_README RV_ROOT RV_BUILD RV_WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set.")
  endif()
endforeach()
file(REMOVE_RECURSE ${RV_WORK})
file(MAKE_DIRECTORY ${RV_WORK})

file(STRINGS ${RV_README} lines)
set(state outside)
set(commands)
foreach(line IN LISTS lines)
  if(state STREQUAL "outside" AND line STREQUAL "<!-- run-by-test -->")
    set(state marked)
  elseif(state STREQUAL "marked")
    if(NOT line MATCHES "^```")
      message(FATAL_ERROR "${RV_README}: the run-by-test mark is not followed by a code block")
    endif()
    set(state inside)
  elseif(state STREQUAL "inside")
    if(line MATCHES "^```")
      set(state outside)
    elseif(NOT line STREQUAL "")
      list(APPEND commands "${line}")
    endif()
  endif()
endforeach()
if(NOT commands)
  message(FATAL_ERROR "${RV_README}: no command is marked to be run")
endif()

set(ran 0)
foreach(command IN LISTS commands)
  # The command's own comment stays: bash ignores it.
  string(REPLACE "build/tests/" "${RV_BUILD}/" run "${command}")
  string(REPLACE "/tmp/" "${RV_WORK}/" run "${run}")
  execute_process(COMMAND bash -c "${run}" WORKING_DIRECTORY ${RV_ROOT}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "README command failed (${status}): ${command}\n${output}")
  endif()
  math(EXPR ran "${ran} + 1")
endforeach()
message(STATUS "${ran} README command(s) ran")
