# Fails when a file includes one of the project's headers that its room may not see.
#   cmake -D RULES=<file> -D STAMP=<file> -P check_includes.cmake
# Run in the source folder. RULES sets `files` and `may_include`, the prefixes that each include of
# the project's own, one whose first folder is one of its folders, must begin with. The stamp is
# touched when all of them do.

include(${RULES})

set(upward)
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+/" folder "${header}")
    if(NOT folder OR NOT IS_DIRECTORY ${folder})
      continue()
    endif()
    set(allowed FALSE)
    foreach(prefix IN LISTS may_include)
      string(FIND "${header}" "${prefix}" position)
      if(position EQUAL 0)
        set(allowed TRUE)
        break()
      endif()
    endforeach()
    if(NOT allowed)
      list(APPEND upward "  ${file} includes ${header}")
    endif()
  endforeach()
endforeach()

if(upward)
  list(JOIN upward "\n" listing)
  message(FATAL_ERROR "A room may include only from itself and the rooms below it:\n${listing}")
endif()
file(TOUCH ${STAMP})
