# Compiler launcher, warnings and sanitizers shared by every target.

find_program(RV_CCACHE ccache)
if(RV_CCACHE)
  # Base dir + no hashed dir let a fresh clone in another folder hit the cache.
  # The sloppiness lets ccache cache precompiled headers and the files using them.
  set(RV_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros ${RV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${RV_CCACHE_LAUNCHER})
  set(CMAKE_C_COMPILER_LAUNCHER ${RV_CCACHE_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra)

# The test build keeps line tables only: backtraces and sanitizer reports still
# name function, file and line, from objects a quarter the size that compile
# faster. RV_FULL_DEBUG_INFO=ON keeps variables and types for a debugger.
option(RV_FULL_DEBUG_INFO "Full debug information in the test build" OFF)
if(RV_BUILD_TESTS AND NOT RV_FULL_DEBUG_INFO)
  add_compile_options($<$<CONFIG:Debug>:-g1>)
endif()

# mold (from scripts/setup.sh) links in a fraction of ld's time; lld next.
find_program(RV_MOLD mold)
find_program(RV_LLD ld.lld)
if(RV_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(RV_LLD)
  add_link_options(-fuse-ld=lld)
endif()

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
