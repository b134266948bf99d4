# Compiler launcher, warnings and sanitizers shared by every target.

find_program(RV_CCACHE ccache)
if(RV_CCACHE)
  # Base dir + no hashed dir let a fresh clone in another folder hit the cache.
  set(RV_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${RV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${RV_CCACHE_LAUNCHER})
  set(CMAKE_C_COMPILER_LAUNCHER ${RV_CCACHE_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra)

if(RV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Everything is instrumented for coverage; only the fuzz targets link libFuzzer.
if(RV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "RV_FUZZ needs clang (scripts/fuzz.sh sets it)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every area of the application sees the others as "area/File.h".
set(RV_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/src)
