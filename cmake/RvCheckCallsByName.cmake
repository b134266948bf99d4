# Checks that no file of an area reaches another object by a name the
# compiler can't check: a string-based connection (SIGNAL()/SLOT()), a
# method invoked by its name, a property read or written by a literal name
# on another object, or a method or property looked up by a literal name.
# A renamed slot or property then breaks the build instead of going quiet at
# run time. Run as
#   cmake -DRV_AREAS_FILE=<build>/rv_areas.txt -P cmake/RvCheckCallsByName.cmake
# The areas file is written by rv_finish_areas() (cmake/RvAreas.cmake). A
# class's own property by its bare name (property("x") inside the class) is
# allowed: the name and the class are read together.
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${RV_AREAS_FILE}")
  message(FATAL_ERROR "No areas file at '${RV_AREAS_FILE}'.")
endif()

# The calls by name that stay, as "<file>|<call>", each with its reason.
set(allowed
  # The main window's QML functions for a file named on the command line:
  # a function defined in a .qml file has no C++ type to point at.
  "src/app/StartupArguments.cpp|invokeMethod(roots.first(), function"
  # The main window finishing the contents it makes after its first frame,
  # a function of the .qml file as well.
  "src/app/ApplicationEntry.cpp|invokeMethod(window, \"completeWindow\""
  # A tool takes any settings object with this property and, when it has
  # one, its change signal: the tool tests hand it small stand-ins.
  "src/tools/RvToolZModel.cpp|property(\"enableAbsoluteZPositions\""
  "src/tools/RvToolZModel.cpp|indexOfSignal(\"enableAbsoluteZPositionsChanged(bool)\""
  # The notify signals of the settings table's properties are connected as
  # meta-methods, and Qt reaches a slot's meta-method only by its name.
  "src/project/ProjectFileManagerTracking.cpp|indexOfSlot(\"onProjectStateChanged()\""
  "src/tools/profiles/RvProfileManager.cpp|indexOfSlot(\"onSettingChanged()\""
  # The comparison rule of a float setting, taken from a float property.
  "src/project/ProjectChangeSummary.cpp|indexOfProperty(\"realWidthMM\"")

# What a call by name looks like. An identifier before SIGNAL or SLOT makes
# it another word (a macro's parameter named so has no signature inside).
set(patterns
  "[A-Za-z0-9_]*(SIGNAL|SLOT)\\([ \t\r\n]*[A-Za-z_][A-Za-z0-9_]*[ \t\r\n]*\\("
  "invokeMethod\\([^,;()]*(\\([^,;()]*\\))?[^,;()]*,[ \t\r\n]*(\"[^\"]*\"|[A-Za-z_][A-Za-z0-9_]*)"
  "(->|\\.)(setProperty|property)\\([ \t\r\n]*\"[^\"]*\""
  "indexOf(Slot|Signal|Method|Property)\\([ \t\r\n]*\"[^\"]*\"")

file(STRINGS "${RV_AREAS_FILE}" rows)
set(violations 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 1 folder)
  file(GLOB_RECURSE files "${folder}/*.h" "${folder}/*.hpp" "${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(READ "${file}" content)
    # Line comments go (their line breaks stay, so line numbers hold).
    string(REGEX REPLACE "//[^\n]*" "" content "${content}")
    file(RELATIVE_PATH shown "${CMAKE_CURRENT_LIST_DIR}/.." "${file}")
    foreach(pattern IN LISTS patterns)
      string(REGEX MATCHALL "${pattern}" calls "${content}")
      set(searchFrom 0)
      foreach(call IN LISTS calls)
        if(call MATCHES "^[A-Za-z0-9_]+(SIGNAL|SLOT)\\(")
          continue()
        endif()
        # The line of the call, for the message.
        string(SUBSTRING "${content}" ${searchFrom} -1 rest)
        string(FIND "${rest}" "${call}" offset)
        math(EXPR position "${searchFrom} + ${offset}")
        string(LENGTH "${call}" callLength)
        math(EXPR searchFrom "${position} + ${callLength}")
        string(SUBSTRING "${content}" 0 ${position} before)
        string(REGEX MATCHALL "\n" breaks "${before}")
        list(LENGTH breaks line)
        math(EXPR line "${line} + 1")

        string(REGEX REPLACE "[ \t\r\n]+" " " call "${call}")
        string(REGEX REPLACE "^(->|\\.)" "" call "${call}")
        string(REPLACE "( " "(" call "${call}")
        if("${shown}|${call}" IN_LIST allowed)
          continue()
        endif()
        message("${shown}:${line}: ${call}: a call by name; connect or call through a type "
                "(a function pointer, a small interface or a std::function handed down).")
        math(EXPR violations "${violations} + 1")
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} call(s) by name (cmake/RvCheckCallsByName.cmake).")
endif()
message(STATUS "No calls by name outside the listed ones.")
