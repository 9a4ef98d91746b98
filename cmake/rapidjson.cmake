# RapidJSON comes from the host's packages. The cross compiler must not see the host's other
# headers, so its folder alone is linked into the build tree.
find_path(RAPIDJSON_HOST_FOLDER rapidjson/document.h PATHS /usr/include REQUIRED)

set(rapidjson_folder ${CMAKE_BINARY_DIR}/third_party/rapidjson)
file(MAKE_DIRECTORY ${rapidjson_folder})
file(CREATE_LINK ${RAPIDJSON_HOST_FOLDER}/rapidjson ${rapidjson_folder}/rapidjson SYMBOLIC)

add_library(rapidjson INTERFACE)
target_include_directories(rapidjson SYSTEM INTERFACE ${rapidjson_folder})
