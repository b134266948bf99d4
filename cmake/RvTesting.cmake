# Helpers for test and benchmark executables.
include(GoogleTest)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# Sanitized programs run several times slower, so their tests get longer.
set(RV_TEST_TIMEOUT_SCALE 1)
if(RV_SANITIZE)
  set(RV_TEST_TIMEOUT_SCALE 3)
endif()
# The time a test may take unless it says otherwise.
math(EXPR RV_TEST_TIMEOUT "300 * ${RV_TEST_TIMEOUT_SCALE}")

# Test files compiled together in one unit. Their file-local names must then
# differ (an inner named namespace where two files would clash); a file that
# can't join sets SKIP_UNITY_BUILD_INCLUSION, saying why.
set(RV_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled together in one unit")

# rv_add_test(<name> APP <none|core|gui> SOURCES ... [LIBS ...] [ENVIRONMENT VAR=value ...] [TIMEOUT seconds])
#   APP none: plain GoogleTest main (Qt-free code)
#   APP core: QCoreApplication with isolated standard paths and settings
#   APP gui:  QGuiApplication with isolated standard paths and settings
#   ENVIRONMENT: set for every test of the executable (e.g. QT_QPA_PLATFORM=offscreen
#   for tests that must not share the X server's clipboard with parallel tests)
#   TIMEOUT: per test, default 300 s (longer when sanitized)
function(rv_add_test name)
  cmake_parse_arguments(ARG "" "APP;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_APP)
    set(ARG_APP none)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${RV_TEST_TIMEOUT_SCALE}")
  add_executable(${name} ${ARG_SOURCES})
  # Test files share most of their headers: compiled a few at a time, each
  # header is parsed once per batch instead of once per file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${RV_TEST_UNITY_BATCH})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} rv_test_main_${ARG_APP} GTest::gmock)
  target_compile_definitions(${name} PRIVATE RV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  if(ARG_APP STREQUAL "none")
    rv_precompile(${name} TEST)
  else()
    rv_precompile(${name} QT TEST)
  endif()
  # Listing happens at test time so GUI tests are listed under the test command's display.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()

# rv_add_benchmark(<name> SOURCES ... [LIBS ...] [SMOKE_FILTER <regex>])
# SMOKE_FILTER narrows the cases the tests run once (bench/CMakeLists.txt)
# for a benchmark whose first cases are heavy.
function(rv_add_benchmark name)
  cmake_parse_arguments(ARG "" "SMOKE_FILTER" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  # Benchmarks are measured, not debugged: no debug information to write.
  target_compile_options(${name} PRIVATE -g0)
  rv_precompile(${name})
  if(ARG_SMOKE_FILTER)
    set_target_properties(${name} PROPERTIES RV_SMOKE_FILTER "${ARG_SMOKE_FILTER}")
  endif()
  set_property(GLOBAL APPEND PROPERTY RV_BENCHMARKS ${name})
endfunction()

# rv_skip_needless_moc(<folder>): switches AUTOMOC and AUTOUIC off for every
# target below <folder> whose sources (and the headers beside them) have
# nothing for moc: most tests and benchmarks have no QObject of their own,
# and each would otherwise run moc's scan and compile an empty unit. The
# scan happens at configure time: a file of such a target that gains a
# Q_OBJECT needs CMake run again (a missing vtable at link says so).
function(rv_skip_needless_moc folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    rv_skip_needless_moc(${subfolder})
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "EXECUTABLE|LIBRARY")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(sourceDir ${target} SOURCE_DIR)
    set(needsMoc FALSE)
    set(needsUic FALSE)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        set(needsMoc TRUE)
        break()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${sourceDir})
      if(path MATCHES "\\.ui$")
        set(needsUic TRUE)
      endif()
      get_filename_component(stem ${path} NAME_WLE)
      get_filename_component(dir ${path} DIRECTORY)
      foreach(file ${path} ${dir}/${stem}.h ${dir}/${stem}.hpp)
        if(NOT file MATCHES "\\.(cpp|cc|cxx|h|hpp)$" OR NOT EXISTS ${file})
          continue()
        endif()
        file(STRINGS ${file} marks REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA)|^#[ \t]*include[ \t]*\"(moc_[^\"]*|[^\"]*\\.moc)\"")
        if(marks)
          set(needsMoc TRUE)
          break()
        endif()
      endforeach()
      if(needsMoc)
        break()
      endif()
    endforeach()
    if(NOT needsMoc)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
      if(NOT needsUic)
        set_target_properties(${target} PROPERTIES AUTOUIC OFF)
      endif()
    endif()
  endforeach()
endfunction()
