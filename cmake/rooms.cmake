# What every target of this project is compiled with.
add_library(project_options INTERFACE)
target_include_directories(project_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(project_options INTERFACE
  UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
target_compile_options(project_options INTERFACE
  "$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wpedantic;-Wshadow;-Werror>"
  # Designated initializers are meant to leave members at their defaults.
  "$<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>")

# check_includes(<target> MAY_INCLUDE <prefix>... FILES <file>...): the target is built only once
# every include of the project's own headers in the files begins with one of the prefixes.
function(check_includes target)
  cmake_parse_arguments(CHECK "" "" "MAY_INCLUDE;FILES" ${ARGN})
  set(script ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  set(rules ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  set(files)
  foreach(file IN LISTS CHECK_FILES)
    cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    list(APPEND files ${file})
  endforeach()
  file(CONFIGURE OUTPUT ${rules} CONTENT
       "set(may_include ${CHECK_MAY_INCLUDE})\nset(files ${files})\n" @ONLY)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -D RULES=${rules} -D STAMP=${stamp} -P ${script}
    DEPENDS ${script} ${rules} ${CHECK_FILES}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Checking what ${target} includes" VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# add_room(<folder> <libraries it stands on>...): one library of all sources below the folder. A room
# includes only from itself and the rooms added before it, and the build fails where one does not.
function(add_room folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  add_library(${folder} STATIC ${sources})
  target_link_libraries(${folder} PUBLIC project_options ${ARGN})
  set_property(GLOBAL APPEND PROPERTY rooms ${folder}/)
  get_property(visible GLOBAL PROPERTY rooms)
  check_includes(${folder} MAY_INCLUDE ${visible} FILES ${sources} ${headers})
endfunction()
