# The include rules of the source tree, checked on every test run:
#
#   cmake -DROOT=<source dir> -P check_layers.cmake
#
# - A file of src/core includes no header of src/widgets (the compiler refuses
#   it too, since the core does not see the widgets' folder; this names the
#   file and the line).
# - Subsystems are layered, bottom to top:
#       base < grid < data < import < letters < replies < shell
#   and a file includes only headers of its own subsystem or of one below,
#   in either library.
# - src/cli and src/tools build from the core alone.
# Every breach is listed; the script fails when there is one.
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source dir> -P check_layers.cmake")
endif()

set(order base grid data import letters replies shell)
set(breaches "")

file(GLOB_RECURSE sources RELATIVE "${ROOT}/src"
  "${ROOT}/src/*.cpp" "${ROOT}/src/*.h")
foreach(rel IN LISTS sources)
  string(REPLACE "/" ";" parts "${rel}")
  list(GET parts 0 lib)
  set(sub "")
  if(lib STREQUAL "core" OR lib STREQUAL "widgets")
    list(GET parts 1 sub)
    list(FIND order "${sub}" here)
    if(here EQUAL -1)
      list(APPEND breaches "src/${rel}: '${sub}' is not a subsystem (${order})")
      continue()
    endif()
  elseif(NOT (lib STREQUAL "cli" OR lib STREQUAL "tools"))
    continue()
  endif()

  file(STRINGS "${ROOT}/src/${rel}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX REPLACE "/.*" "" target "${header}")
    if(target STREQUAL "cli")
      if(NOT lib STREQUAL "cli")
        list(APPEND breaches "src/${rel}: includes ${header} of the command-line tool")
      endif()
      continue()
    endif()
    if(EXISTS "${ROOT}/src/core/${header}")
      set(where core)
    elseif(EXISTS "${ROOT}/src/widgets/${header}")
      set(where widgets)
    else()
      continue() # a Qt or system header of that form
    endif()
    if(where STREQUAL "widgets" AND NOT lib STREQUAL "widgets")
      list(APPEND breaches "src/${rel}: the ${lib} includes the widgets header ${header}")
    endif()
    if(sub)
      list(FIND order "${target}" there)
      if(there GREATER here)
        list(APPEND breaches "src/${rel}: ${sub} includes ${header} of ${target}, which lies above it")
      endif()
    endif()
  endforeach()
endforeach()

if(breaches)
  list(LENGTH breaches n)
  list(JOIN breaches "\n  " text)
  message(FATAL_ERROR "${n} include(s) break the layering:\n  ${text}")
endif()
message(STATUS "Includes follow the layering (${order})")
