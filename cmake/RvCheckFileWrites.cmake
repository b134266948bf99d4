# Checks that the program writes files only through the one saver
# (src/base/FileReplacing.h; src/base/ReplacingFile.h below Qt): a file under src/ or libs/ that writes a file
# by any other route is named with the route it takes. Run as
#   cmake -DRV_SCAN_ROOT=<source root> -P cmake/RvCheckFileWrites.cmake
# The saver's own files and the exceptions below are left out.
cmake_minimum_required(VERSION 3.25)
if(NOT IS_DIRECTORY "${RV_SCAN_ROOT}")
  message(FATAL_ERROR "No folder to scan at '${RV_SCAN_ROOT}'.")
endif()

# The routes, as "<name>|<regular expression on a line of code>".
set(routes
  "QSaveFile|QSaveFile"
  "std::ofstream|(^|[^a-zA-Z_])(std::)?(o|basic_o|)fstream[ \t]*[a-zA-Z_<({]"
  "fopen|(^|[^a-zA-Z_])f(d|re|)open[ \t]*\\("
  "QFile opened for writing|open[ \t]*\\(.*(WriteOnly|ReadWrite|Append)"
  "QTemporaryFile|QTemporaryFile"
  "open() for writing|O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND"
  "a file copy|QFile::copy|(std::filesystem|fs)::copy(_file)?[ \t]*\\("
  "a printer's output file|setOutputFileName|QPdfWriter"
  "an image written by name|imwrite|QImageWriter"
  "a lock file|QLockFile"
  "a settings store|QSettings[ \t]*[({]")

# The saver itself: the replacing write, its locked temporary and the sweep
# of the temporaries and locks that killed writers left.
set(saver
  "src/base/FileReplacing.cpp"
  "src/base/LockedTemporary.cpp"
  "src/base/StrayTemporaries.cpp"
  "src/base/AbandonedLock.cpp")

# Writes that don't make a user's file, as "<file>|<route>", each with its reason.
set(exceptions
  # The session log and the trace: appended line by line while the program
  # runs, so a crash keeps the lines up to it; a replacing write would lose them.
  "src/app/SessionLogger.cpp|QFile opened for writing"
  "src/app/TraceRecorder.cpp|QFile opened for writing"
  # The single-instance lock of the support store and of the session cache.
  "src/app/RvSupportStore.cpp|a lock file"
  "src/app/RvSupportStore.h|a lock file"
  "src/document/SessionCache.cpp|a lock file"
  "src/document/SessionCache.h|a lock file"
  # The settings store: QSettings writes its file itself, under its own lock
  # shared with other instances, through Qt's own replacing write.
  "src/settings/JSettings.cpp|a settings store"
  "src/tools/profiles/RvProfileManager.cpp|a settings store"
  # The serial port of the plotter link: a device, not a file.
  "src/plotter/JUSBChannel.cpp|QFile opened for writing"
  # Images encoded into a QBuffer in memory.
  "src/document/PreviewPicture.cpp|QFile opened for writing"
  "src/document/PreviewPicture.cpp|an image written by name"
  "src/imagetool/PictorineImage.cpp|QFile opened for writing"
  # Opens only the device its caller hands it; the project manager hands it
  # the saver's.
  "src/project/ProjectBundleWriter.cpp|QFile opened for writing"
  # Temporaries the user never sees, in the per-user private folder (made
  # exclusively with mode 0600 for a clipboard or merge payload), and the
  # built-in SVG fonts copied once into the text engine's private folder.
  "src/document/PrivateTempFiles.cpp|QTemporaryFile"
  "src/text/EnginePaths.cpp|a file copy"
  # The setup sheet's printer opens its file by name: it prints into the
  # saver's temporary, which the saver then puts in place.
  "src/document/SetupSheet.cpp|a printer's output file"
  # The G-code program streams into the saver's LockedTemporary, which
  # replaces the target at the run's commit.
  "src/gcode/GCodeOutputFiles.h|std::ofstream"
  "src/gcode/GCodeOutputFiles.cpp|std::ofstream"
  # A tool of the build, not of the program: converts the Hershey fonts into
  # the SVG fonts the resources carry, without Qt.
  "libs/quillon-engine/tools/hershey_to_svg.cpp|std::ofstream")

# Words one of the routes holds, so that only the lines with one are looked at.
set(any "QSaveFile|fstream|open|QTemporaryFile|O_|copy|setOutputFileName|QPdfWriter|imwrite|QImageWriter|QLockFile|QSettings")

set(violations 0)
file(GLOB_RECURSE files RELATIVE "${RV_SCAN_ROOT}"
  "${RV_SCAN_ROOT}/src/*.h" "${RV_SCAN_ROOT}/src/*.hpp" "${RV_SCAN_ROOT}/src/*.cpp"
  "${RV_SCAN_ROOT}/libs/*.h" "${RV_SCAN_ROOT}/libs/*.hpp" "${RV_SCAN_ROOT}/libs/*.cpp")
list(SORT files)
foreach(file IN LISTS files)
  if(file IN_LIST saver)
    continue()
  endif()
  file(STRINGS "${RV_SCAN_ROOT}/${file}" lines REGEX "${any}")
  set(found)
  foreach(line IN LISTS lines)
    # Includes, comments and the text after "//" say nothing of what runs.
    if(line MATCHES "^[ \t]*(#|//|/?\\*)")
      continue()
    endif()
    string(REGEX REPLACE "//.*$" "" line "${line}")
    foreach(route IN LISTS routes)
      string(REPLACE "|" ";" route "${route}")
      list(POP_FRONT route name)
      list(JOIN route "|" pattern)
      if(line MATCHES "${pattern}" AND NOT "${file}|${name}" IN_LIST exceptions AND NOT name IN_LIST found)
        list(APPEND found "${name}")
        string(STRIP "${line}" shown)
        message("${file} writes a file by ${name}, not through the saver (base/FileReplacing.h, or base/ReplacingFile.h below Qt): ${shown}")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} file write(s) bypass the saver (cmake/RvCheckFileWrites.cmake).")
endif()
list(LENGTH files fileCount)
message(STATUS "The ${fileCount} files of src/ and libs/ write files only through the saver.")
