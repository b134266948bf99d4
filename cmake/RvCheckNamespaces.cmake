# Checks that every area keeps its declarations in its one namespace: a
# library's is its name, an application area's is rv::<area>. A newcomer who
# meets a name then knows where it lives. Run as
#   cmake -DRV_AREAS_FILE=<build>/rv_areas.txt -P cmake/RvCheckNamespaces.cmake
# The areas file is written by rv_finish_areas() (cmake/RvAreas.cmake).
#
# At namespace scope, a line of an area's file may declare only inside its
# own namespace (or one nested in it), an anonymous namespace, or std (for
# specialisations). Inside another area's namespace it may only forward
# declare that area's class. At global scope only what must be global may
# stand: main(), forward declarations of Qt's classes, of C libraries' types,
# of the tests' probes and of a QML module's generated registration, and
# Qt's declaration macros.
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${RV_AREAS_FILE}")
  message(FATAL_ERROR "No areas file at '${RV_AREAS_FILE}'.")
endif()

# Each area's namespace, by the area's name in the areas file.
set(namespaces
  "base|rv::base"
  "tracewright|tracewright"
  "quillon-engine|text_engine"
  "gcodecore|rvsvgcore"
  "settings|rv::settings"
  "tools|rv::tools"
  "gcode|rv::gcode"
  "text|rv::text"
  # "template" is a keyword.
  "template|rv::tmpl"
  "renderer|rv::renderer"
  "document|rv::document"
  "plotter|rv::plotter"
  "project|rv::project"
  "queue|rv::queue"
  "imagetool|rv::imagetool"
  "templateeditor|rv::templateeditor"
  "app|rv::app")

# What may stand at global scope.
set(global_allowed
  "^[ \t]*int[ \t]+main[ \t]*\\("
  "^[ \t]*(class|struct)[ \t]+Q[A-Z][A-Za-z0-9_]*[ \t]*<semicolon>"
  "^[ \t]*template[ \t]*<[^>]*>[ \t]*(class|struct)[ \t]+Q[A-Z][A-Za-z0-9_]*[ \t]*<semicolon>"
  "^[ \t]*Q_(DECLARE_METATYPE|DECLARE_OPAQUE_POINTER|DECLARE_INTERFACE|MOC_INCLUDE|IMPORT_PLUGIN)[ \t]*\\("
  "^[ \t]*QT_(BEGIN|END)_NAMESPACE"
  "^[ \t]*using[ \t]+namespace[ \t]"
  # The registration function qmltyperegistrar generates for a QML module.
  "^[ \t]*void[ \t]+qml_register_types_[A-Za-z0-9_]+[ \t]*\\([ \t]*\\)[ \t]*<semicolon>"
  # The tests' probes, global in the tests, which a class names as friends.
  "^[ \t]*(class|struct)[ \t]+[A-Za-z0-9_]*Probe[ \t]*<semicolon>"
  # The C types of libzip.
  "^[ \t]*struct[ \t]+zip(_source)?[ \t]*<semicolon>")
# A forward declaration, the one thing a file may put in another area's
# namespace. (Lines are matched with their semicolons spelled out: a
# semicolon would split these patterns into list entries.)
set(forward_declaration
  "^[ \t]*((class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*|enum[ \t]+(class[ \t]+)?[A-Za-z_][A-Za-z0-9_]*[ \t]*(:[ \t]*[A-Za-z_:0-9 ]+)?)[ \t]*<semicolon>[ \t]*$")

file(STRINGS "${RV_AREAS_FILE}" rows)
set(violations 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 area)
  list(GET fields 1 folder)
  set(own "")
  foreach(entry IN LISTS namespaces)
    if(entry MATCHES "^${area}\\|(.*)$")
      set(own "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(own STREQUAL "")
    message(FATAL_ERROR "Area '${area}' has no namespace in cmake/RvCheckNamespaces.cmake.")
  endif()
  file(GLOB_RECURSE files "${folder}/*.h" "${folder}/*.hpp" "${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(READ "${file}" content)
    # Comments, strings and character literals hold no declarations (their
    # braces would count).
    # Strings go first, so that a "/*" in one opens no comment.
    string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" content "${content}")
    string(REGEX REPLACE "'([^'\\\\\n]|\\\\.)+'" "' '" content "${content}")
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" content "${content}")
    string(REGEX REPLACE "//[^\n]*" "" content "${content}")
    # One list entry per line: semicolons and brackets would split or join them.
    string(REPLACE ";" "<semicolon>" content "${content}")
    string(REPLACE "[" "<open>" content "${content}")
    string(REPLACE "]" "<close>" content "${content}")
    string(REGEX REPLACE "\\\\\n" " " content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    file(RELATIVE_PATH shown "${CMAKE_CURRENT_LIST_DIR}/.." "${file}")

    # What each open brace opened: a namespace by its name, or "-" for a
    # class, function or other body.
    set(stack "")
    set(reported FALSE)
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*#" OR line MATCHES "^[ \t]*$")
        continue()
      endif()
      string(REPLACE "<semicolon>" ";" text "${line}")
      set(opener "")
      if(NOT stack MATCHES "-")
        if(line MATCHES "^[ \t]*(inline[ \t]+)?namespace([ \t]+([A-Za-z_][A-Za-z0-9_:]*))?[ \t]*{")
          if(CMAKE_MATCH_3)
            set(opener "${CMAKE_MATCH_3}")
          else()
            set(opener "(anonymous)")
          endif()
        elseif(NOT line MATCHES "^[ \t]*[{}]" AND NOT line MATCHES "^[ \t]*namespace[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*=")
          list(LENGTH stack depth)
          set(problem "")
          if(depth EQUAL 0)
            set(allowed FALSE)
            foreach(pattern IN LISTS global_allowed)
              if(line MATCHES "${pattern}")
                set(allowed TRUE)
              endif()
            endforeach()
            if(NOT allowed)
              set(problem "declares at global scope, not in ${own}")
            endif()
          else()
            # The namespace this line is in, written out from the outermost.
            string(REPLACE ";" "::" inside "${stack}")
            if(NOT inside MATCHES "^(${own}|${own}::.*|\\(anonymous\\).*|std|std::.*)$")
              if(NOT line MATCHES "${forward_declaration}")
                set(problem "declares in ${inside}, not in ${own}")
              endif()
            endif()
          endif()
          if(problem)
            string(STRIP "${text}" declaration)
            string(REPLACE "<open>" "[" declaration "${declaration}")
            string(REPLACE "<close>" "]" declaration "${declaration}")
            message("${shown} ${problem}: ${declaration}")
            if(NOT reported)
              math(EXPR violations "${violations} + 1")
              set(reported TRUE)
            endif()
          endif()
        endif()
      endif()
      string(REGEX MATCHALL "[{}]" braces "${line}")
      foreach(brace IN LISTS braces)
        if(brace STREQUAL "{")
          if(opener)
            list(APPEND stack "${opener}")
            set(opener "")
          else()
            list(APPEND stack "-")
          endif()
        elseif(stack)
          list(POP_BACK stack)
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} file(s) declare outside their area's namespace (cmake/RvCheckNamespaces.cmake).")
endif()
message(STATUS "Every area declares in its own namespace.")
