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

# rv_add_benchmark(<name> SOURCES ... [LIBS ...])
function(rv_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  rv_precompile(${name})
  set_property(GLOBAL APPEND PROPERTY RV_BENCHMARKS ${name})
endfunction()
