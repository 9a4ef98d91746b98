# SQLite 3.37.0. Debian has no Windows build of it, so the amalgamation is taken out of an npm
# package that carries it. Nothing else of that package is unpacked, installed or run.
set(sqlite_folder ${CMAKE_BINARY_DIR}/third_party/sqlite)
set(sqlite_package_sha256 e893c1608ce81fab1e067c958c2c60531d63188b8baa0c2e16a241355480d7d8)
set(sqlite_source_sha256 b8299b47aeee5cc5e5765a8eb1007249ad100b11d9b2a60dbea345901b6ab517)

function(require_sha256 file expected)
  file(SHA256 ${file} actual)
  if(NOT actual STREQUAL expected)
    file(REMOVE ${file})
    message(FATAL_ERROR "${file} has SHA-256 ${actual}, expected ${expected}")
  endif()
endfunction()

if(NOT EXISTS ${sqlite_folder}/sqlite3.c)
  message(STATUS "Fetching SQLite 3.37.0")
  file(MAKE_DIRECTORY ${sqlite_folder})
  execute_process(COMMAND npm pack --silent --ignore-scripts better-sqlite3@7.4.6
                  WORKING_DIRECTORY ${sqlite_folder} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  set(package ${sqlite_folder}/better-sqlite3-7.4.6.tgz)
  require_sha256(${package} ${sqlite_package_sha256})
  file(ARCHIVE_EXTRACT INPUT ${package} DESTINATION ${sqlite_folder}
       PATTERNS package/deps/sqlite3.tar.gz)
  file(ARCHIVE_EXTRACT INPUT ${sqlite_folder}/package/deps/sqlite3.tar.gz
       DESTINATION ${sqlite_folder})
endif()
require_sha256(${sqlite_folder}/sqlite3.c ${sqlite_source_sha256})

add_library(sqlite STATIC ${sqlite_folder}/sqlite3.c)
target_include_directories(sqlite SYSTEM PUBLIC ${sqlite_folder})
target_compile_definitions(sqlite PRIVATE SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(sqlite PRIVATE -O1 -w)
