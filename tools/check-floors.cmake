# Fails when a file under src/ includes a header from a floor it may not call:
# each floor may include its own headers and those of the floors listed for it.
# A floor listed here whose folder is empty or missing is simply skipped.
# Inside a floor, files may sit in sub-folders; the platform's sub-folders are
# checked as well (see the platform rules below).
cmake_minimum_required(VERSION 3.25)
set(allowed_platform platform)
set(allowed_ui ui platform)
set(allowed_bank bank ui platform)
set(allowed_exchange exchange bank ui platform)
set(allowed_papers papers bank ui platform)
set(allowed_header header ui platform)
set(allowed_editor editor papers header exchange bank ui platform)
set(allowed_shell shell editor papers header exchange bank ui platform)

# The platform's rooms: the shared pieces at src/platform/ include none of
# the groups; each group (terminal, files, printer) includes the shared
# pieces and itself; machine.h, everything a screen talks to, sits on top.
set(platform_groups terminal files printer)
set(platform_top machine.h)

# The room of a platform file or header path below src/platform/: a group's
# name, "top" or "shared".
function(platform_room path out)
  string(REGEX MATCH "^[^/]+/" first "${path}")
  string(REGEX REPLACE "/$" "" first "${first}")
  if(first IN_LIST platform_groups)
    set(${out} ${first} PARENT_SCOPE)
  elseif(path IN_LIST platform_top)
    set(${out} top PARENT_SCOPE)
  else()
    set(${out} shared PARENT_SCOPE)
  endif()
endfunction()

set(violations "")
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.cc ${SRC}/*.h)
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" floor "${file}")
  if(NOT DEFINED allowed_${floor})
    continue()
  endif()
  file(STRINGS ${SRC}/${file} includes REGEX "^#include \"[^/\"]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^/\"]+)/.*" "\\1" target "${line}")
    if(DEFINED allowed_${target} AND NOT target IN_LIST allowed_${floor})
      string(APPEND violations "\n  src/${file}: ${line} (${floor} may not call ${target})")
    endif()
    if(floor STREQUAL "platform" AND target STREQUAL "platform")
      string(REGEX REPLACE "^platform/" "" from "${file}")
      string(REGEX REPLACE "^#include \"platform/([^\"]+)\".*" "\\1" to "${line}")
      platform_room("${from}" from_room)
      platform_room("${to}" to_room)
      if(NOT from_room STREQUAL "top" AND NOT to_room STREQUAL "shared"
         AND NOT to_room STREQUAL from_room)
        string(APPEND violations "\n  src/${file}: ${line} (platform ${from_room} may not call ${to_room})")
      endif()
    endif()
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "Calls go down only; these includes go up or sideways:${violations}")
endif()
file(TOUCH ${STAMP})
