# The fuzz targets, read by two builds that each define rv_fuzz_target():
# fuzz/CMakeLists.txt links them with libFuzzer (clang, scripts/fuzz.sh), and
# tests/fuzz/CMakeLists.txt links them with a replay main that runs every
# seed and committed finding once, as a ctest test.
#
# rv_fuzz_target(<name> SOURCES <file>... [LIBS <library>...]
#                [SEEDS <glob>...] [EXCLUDE <regex>])
#   SOURCES: the target's entry point, and any application sources compiled
#   in rather than linking their whole area.
#   SEEDS: globs, recursive, below the source root; EXCLUDE drops matches.
#   fuzz/seeds/<name>/ holds seeds made for the target and
#   fuzz/findings/<name>/ the inputs that once failed it: both count as seeds.

set(RV_FUZZ_CSV_ROWS ${RV_SOURCE_ROOT}/document/CsvDataRows.cpp)

# The use chain that expands to a million strokes in one spot parses within
# the parser's budget, but extracting its shapes takes minutes and many
# gigabytes: it would stop every run at libFuzzer's memory limit. Its
# generation test keeps it.
rv_fuzz_target(svg SOURCES SvgFuzzer.cpp LIBS rvsvgcore
  SEEDS "tests/*.svg" EXCLUDE "/nested-use-million\\.svg$")
rv_fuzz_target(zip SOURCES ZipFuzzer.cpp LIBS rv_document SEEDS "tests/*.zip")
rv_fuzz_target(checker SOURCES GCodeCheckerFuzzer.cpp LIBS rv_gcode SEEDS "tests/*.gcode")
rv_fuzz_target(estimator SOURCES EstimatorFuzzer.cpp LIBS rv_gcode SEEDS "tests/*.gcode")
# The merge request parser lives in the application area and the row count
# in the document area; their files are compiled in.
rv_fuzz_target(merge SOURCES MergeUrlFuzzer.cpp ${RV_SOURCE_ROOT}/app/MergeRequest.cpp
  ${RV_SOURCE_ROOT}/app/ActionUrl.cpp ${RV_FUZZ_CSV_ROWS} LIBS rv_settings text_engine)
rv_fuzz_target(csv SOURCES CsvFuzzer.cpp ${RV_FUZZ_CSV_ROWS} LIBS rv_settings text_engine
  SEEDS "tests/*.csv")
rv_fuzz_target(json SOURCES StoreJsonFuzzer.cpp LIBS rv_tools rv_tools_profiles
  SEEDS "tests/*.json" "resources/*.json")

# Project bundles: the loader and what it reads are compiled in; the ZIP
# classes come with the document area.
rv_fuzz_target(bundle SOURCES BundleFuzzer.cpp
  ${RV_SOURCE_ROOT}/project/ProjectBundleLoader.cpp ${RV_SOURCE_ROOT}/project/ProjectBundleLoader.h
  ${RV_SOURCE_ROOT}/project/ProjectBundleLoaderEntries.cpp ${RV_SOURCE_ROOT}/project/BundleJson.cpp
  ${RV_SOURCE_ROOT}/project/ProjectMigrations.cpp ${RV_SOURCE_ROOT}/project/ProjectFormat.cpp
  ${RV_SOURCE_ROOT}/project/ProjectLog.cpp
  LIBS rv_document rv_template_json)
# The queue store's job manifests.
rv_fuzz_target(queue SOURCES QueueJobFuzzer.cpp LIBS rv_queue)
# Single-stroke SVG fonts; the built-in ones are the seeds.
rv_fuzz_target(font SOURCES StrokeFontFuzzer.cpp LIBS text_engine
  SEEDS "libs/quillon-engine/resources/svg_fonts/EMS*.svg")
# Styled text: RTF, HTML and the byte form of text content.
rv_fuzz_target(styled SOURCES StyledTextFuzzer.cpp LIBS rv_textdocument
  SEEDS "tests/*.rtf" "tests/*.html")
# Templates from JSON and from SVG.
rv_fuzz_target(template SOURCES TemplateFuzzer.cpp LIBS rv_template_json
  SEEDS "tests/template/*.svg")
# What the controller answers: firmware lines, probe replies, command replies
# and the card listings.
rv_fuzz_target(plotter SOURCES PlotterReplyFuzzer.cpp LIBS rv_plotter)
# The page cache files.
rv_fuzz_target(snapshot SOURCES SnapshotFuzzer.cpp LIBS rv_document)
