# Where a fuzz target's seeds are, for both builds of fuzz/FuzzTargets.cmake.

# The files the SEEDS globs match below the source root, less EXCLUDE.
function(rv_fuzz_seed_files name out)
  cmake_parse_arguments(ARG "" "EXCLUDE" "SEEDS" ${ARGN})
  set(files)
  foreach(glob IN LISTS ARG_SEEDS)
    file(GLOB_RECURSE matched LIST_DIRECTORIES false CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${glob})
    list(APPEND files ${matched})
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The target's own seed folder and findings folder, those that exist.
function(rv_fuzz_seed_folders name out)
  set(folders)
  foreach(folder ${RV_FUZZ_DIR}/seeds/${name} ${RV_FUZZ_DIR}/findings/${name})
    if(IS_DIRECTORY ${folder})
      list(APPEND folders ${folder})
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()
