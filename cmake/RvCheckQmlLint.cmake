# Runs qmllint over every QML file below a folder with the build's QML
# modules on the import path, and fails on an unknown type, an unused import,
# an unqualified name, a missing member of one of the application's types, a
# handler of a missing signal or an unset required property, but for the
# exceptions the config lists. Run as
#   cmake -DRV_QMLLINT=<qmllint> -DRV_QML_FOLDER=<folder> -DRV_ROOT=<source root>
#         -DRV_CONFIG=<config> -DRV_IMPORT_PATHS=<folder>[,<folder>...]
#         [-DRV_MODULE_COPIES=<source folder>=<build folder>[,...]]
#         [-DRV_WORK=<scratch folder>] -P cmake/RvCheckQmlLint.cmake
# The config (qml/QmlLint.cmake) sets RV_QMLLINT_LEVELS,
# RV_QMLLINT_UNQUALIFIED_NAMES and RV_QMLLINT_ALLOWED_MESSAGES.
# RV_MODULE_COPIES names folders whose files belong to a module the build
# lays out elsewhere with its qmldir (the image tool's styled controls, the
# application's QML): qmllint reads those from the build's copy, next to the
# qmldir, and the findings name the source file. The first folder that holds
# a file wins, so a module nested in another's folder comes first.
cmake_minimum_required(VERSION 3.25)
foreach(required RV_QMLLINT RV_QML_FOLDER RV_ROOT RV_CONFIG RV_IMPORT_PATHS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set.")
  endif()
endforeach()
include(${RV_CONFIG})
if(NOT RV_WORK)
  set(RV_WORK ${CMAKE_CURRENT_BINARY_DIR})
endif()
file(MAKE_DIRECTORY ${RV_WORK})

set(import_args)
string(REPLACE "," ";" import_paths "${RV_IMPORT_PATHS}")
foreach(path IN LISTS import_paths)
  list(APPEND import_args -I ${path})
endforeach()
string(REPLACE "," ";" copies "${RV_MODULE_COPIES}")

# The line of a file, by number (from 1). CMake's list characters stand in
# it as one control character each, so that its columns stay in place.
function(rv_source_line file number out)
  file(READ ${file} content)
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE ";" "${semicolon}" content "${content}")
  string(REPLACE "[" "${open}" content "${content}")
  string(REPLACE "]" "${close}" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  math(EXPR index "${number} - 1")
  list(GET lines ${index} line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

set(findings)
file(GLOB_RECURSE qml_files LIST_DIRECTORIES false RELATIVE ${RV_ROOT} ${RV_QML_FOLDER}/*.qml)
list(SORT qml_files)
foreach(name IN LISTS qml_files)
  set(linted ${RV_ROOT}/${name})
  foreach(copy IN LISTS copies)
    string(REPLACE "=" ";" copy "${copy}")
    list(GET copy 0 source_folder)
    list(GET copy 1 build_folder)
    cmake_path(IS_PREFIX source_folder ${RV_ROOT}/${name} NORMALIZE below)
    if(below)
      cmake_path(RELATIVE_PATH linted BASE_DIRECTORY ${source_folder} OUTPUT_VARIABLE inside)
      set(linted ${build_folder}/${inside})
      break()
    endif()
  endforeach()

  set(json ${RV_WORK}/qmllint.json)
  file(REMOVE ${json})
  execute_process(COMMAND ${RV_QMLLINT} ${import_args} ${RV_QMLLINT_LEVELS} --json ${json} ${linted}
    OUTPUT_QUIET ERROR_QUIET)
  if(NOT EXISTS ${json})
    list(APPEND findings "${name}: qmllint wrote no report")
    continue()
  endif()
  file(READ ${json} report)
  string(JSON warning_count ERROR_VARIABLE missing LENGTH "${report}" files 0 warnings)
  if(missing OR warning_count EQUAL 0)
    continue()
  endif()
  math(EXPR last "${warning_count} - 1")
  foreach(i RANGE ${last})
    string(JSON message GET "${report}" files 0 warnings ${i} message)
    string(JSON line ERROR_VARIABLE no_line GET "${report}" files 0 warnings ${i} line)
    if(no_line)
      set(where "${name}")
    else()
      set(where "${name}:${line}")
    endif()

    set(kind "")
    if(message MATCHES "^Unused import" AND NOT no_line)
      set(kind "unused import")
      rv_source_line(${linted} ${line} message)
      string(STRIP "${message}" message)
    elseif(message STREQUAL "Unqualified access" AND NOT no_line)
      string(JSON column GET "${report}" files 0 warnings ${i} column)
      rv_source_line(${linted} ${line} text)
      math(EXPR start "${column} - 1")
      string(SUBSTRING "${text}" ${start} -1 rest)
      if(rest MATCHES "^([A-Za-z_][A-Za-z0-9_]*)")
        set(unqualified ${CMAKE_MATCH_1})
        # In this code a capitalised name is a type or singleton; any other
        # is a name taken from an enclosing scope without declaring it.
        if(unqualified IN_LIST RV_QMLLINT_UNQUALIFIED_NAMES)
          set(kind "")
        elseif(unqualified MATCHES "^[A-Z]")
          set(kind "unqualified type or singleton")
          set(message "${unqualified} (a missing import?)")
        else()
          set(kind "unqualified name")
          set(message "${unqualified} (not declared: a required property, or an id of this file?)")
        endif()
      endif()
    elseif(message MATCHES "was not found|is used but it is not resolved|^Failed to import|^No type found|of property .* not found|^Ambiguous type|not declared as singleton|^Warnings occurred while importing")
      set(kind "unknown type")
      foreach(allowed IN LISTS RV_QMLLINT_ALLOWED_MESSAGES)
        if(message MATCHES "${allowed}")
          set(kind "")
        endif()
      endforeach()
    # A member looked up on one of the application's types: its C++ classes
    # (rv::) and its QML files (J…, PT…).
    elseif(message MATCHES "^Binding assigned to .* but no property|^Property \"[^\"]+\" not found on type \"(rv::|J[A-Z]|PT[A-Z])")
      set(kind "missing member")
    elseif(message MATCHES "^no matching signal found for handler|^Signal handler for .* formal parameters")
      set(kind "signal handler")
    elseif(message MATCHES "required property")
      set(kind "required property")
    endif()
    if(kind)
      string(REPLACE ";" "," message "${message}")
      list(APPEND findings "${where}: ${kind}: ${message}")
    endif()
  endforeach()
endforeach()

# qmllint repeats some findings for every use of one type.
list(REMOVE_DUPLICATES findings)
list(SORT findings COMPARE NATURAL)
list(LENGTH findings count)
list(LENGTH qml_files file_count)
if(count GREATER 0)
  list(JOIN findings "\n" findings)
  message("${findings}")
  message(FATAL_ERROR "${count} finding(s) in ${file_count} QML file(s); "
                      "the reasoned exceptions are in ${RV_CONFIG}.")
endif()
message("${file_count} QML file(s) without unknown types, unused imports, unqualified names, "
        "missing members, stray signal handlers or unset required properties.")
