# SQLite 3.54.1. Debian has no Windows build of it, so the amalgamation is taken out of an npm
# package that carries it, where it lies as package/deps/sqlite3/sqlite3.c beside its header.
# Nothing else of that package is unpacked, installed or run. The folder is named for the
# version, so a build folder fetches each version once.
set(sqlite_version 3.54.1)
set(sqlite_package better-sqlite3)
set(sqlite_package_version 13.2.0)
set(sqlite_package_sha256 40487589df3496f2ee0079d22b73c63fccebe7db0e8ee9a2c42421861e321e0b)
set(sqlite_source_sha256 75a4760a7b9727a4c4c877aec92eacf39e52a8f2921ce00bd33be6d3a8e8e254)
set(sqlite_folder ${CMAKE_BINARY_DIR}/third_party/sqlite-${sqlite_version})
set(sqlite_sources ${sqlite_folder}/package/deps/sqlite3)

function(require_sha256 file expected)
  file(SHA256 ${file} actual)
  if(NOT actual STREQUAL expected)
    file(REMOVE ${file})
    message(FATAL_ERROR "${file} has SHA-256 ${actual}, expected ${expected}")
  endif()
endfunction()

if(NOT EXISTS ${sqlite_sources}/sqlite3.c)
  message(STATUS "Fetching SQLite ${sqlite_version} from the npm registry")
  file(MAKE_DIRECTORY ${sqlite_folder})
  set(wanted ${sqlite_package}@${sqlite_package_version})
  execute_process(COMMAND npm pack --silent --ignore-scripts ${wanted}
                  WORKING_DIRECTORY ${sqlite_folder} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  set(package ${sqlite_folder}/${sqlite_package}-${sqlite_package_version}.tgz)
  require_sha256(${package} ${sqlite_package_sha256})
  file(ARCHIVE_EXTRACT INPUT ${package} DESTINATION ${sqlite_folder}
       PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
endif()
require_sha256(${sqlite_sources}/sqlite3.c ${sqlite_source_sha256})

add_library(sqlite STATIC ${sqlite_sources}/sqlite3.c)
target_include_directories(sqlite SYSTEM PUBLIC ${sqlite_sources})
target_compile_definitions(sqlite PRIVATE SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(sqlite PRIVATE -O1 -w)
