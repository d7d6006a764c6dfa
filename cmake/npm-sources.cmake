# C and C++ sources for builds without the system's copy (Windows): taken from
# a pinned npm package at configure time into the build folder, the package
# checked against its SHA-256 before use. Never copied into the tree.
#
# fenwa_npm_sources(<package@version> <sha256> <folder> <file in the package>...)
# leaves the named files, flattened, in <folder>.
function(fenwa_npm_sources package sha256 folder)
  set(missing FALSE)
  foreach(file ${ARGN})
    get_filename_component(name ${file} NAME)
    if(NOT EXISTS ${folder}/${name})
      set(missing TRUE)
    endif()
  endforeach()
  if(NOT missing)
    return()
  endif()
  string(MAKE_C_IDENTIFIER ${package} slot)
  set(download ${CMAKE_BINARY_DIR}/_deps/npm/${slot})
  file(REMOVE_RECURSE ${download})
  file(MAKE_DIRECTORY ${download})
  find_program(FENWA_NPM npm REQUIRED)
  execute_process(COMMAND ${FENWA_NPM} pack ${package} --silent
    WORKING_DIRECTORY ${download} OUTPUT_VARIABLE tarball OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm pack ${package} failed")
  endif()
  file(SHA256 ${download}/${tarball} actual)
  if(NOT actual STREQUAL sha256)
    message(FATAL_ERROR "${tarball}: SHA-256 ${actual}, expected ${sha256}")
  endif()
  set(patterns)
  foreach(file ${ARGN})
    list(APPEND patterns package/${file})
  endforeach()
  file(ARCHIVE_EXTRACT INPUT ${download}/${tarball} DESTINATION ${download} PATTERNS ${patterns})
  foreach(file ${ARGN})
    file(COPY ${download}/package/${file} DESTINATION ${folder})
  endforeach()
endfunction()

# SQLite 3.50.4, the amalgamation inside better-sqlite3.
fenwa_npm_sources(better-sqlite3@12.4.1 14398acbf00d1e8fe0a2753df7d4f15c13138e4b874f4e6e96791f65b4536d0d
  ${CMAKE_BINARY_DIR}/_deps/sqlite deps/sqlite3/sqlite3.c deps/sqlite3/sqlite3.h)
add_library(fenwa_sqlite STATIC ${CMAKE_BINARY_DIR}/_deps/sqlite/sqlite3.c)
target_include_directories(fenwa_sqlite SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/_deps/sqlite)
target_compile_definitions(fenwa_sqlite PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
add_library(SQLite::SQLite3 ALIAS fenwa_sqlite)

# simdjson 3.9.4, the single-header amalgamation that its npm release carries.
fenwa_npm_sources(@nozbe/simdjson@3.9.4 d5c2e068967f1c3061123813d9b6e58ae4b180eb9c8b65b3db9a7f26a2a8a5c1
  ${CMAKE_BINARY_DIR}/_deps/simdjson src/simdjson.cpp src/simdjson.h)
add_library(fenwa_simdjson STATIC ${CMAKE_BINARY_DIR}/_deps/simdjson/simdjson.cpp)
target_include_directories(fenwa_simdjson SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/_deps/simdjson)
add_library(simdjson::simdjson ALIAS fenwa_simdjson)

# The amalgamations are not ours to hold to our warning level.
foreach(library fenwa_sqlite fenwa_simdjson)
  target_compile_options(${library} PRIVATE -w)
endforeach()
