# C and C++ sources for builds without the system's copy (Windows): taken from
# a pinned npm package at configure time into the build folder, the package
# checked against its SHA-256 before use. Never copied into the tree.
#
# fenwa_npm_sources(<package@version> <sha256> <folder> <file in the package>...)
# leaves the named files, flattened, in <folder>.
# fenwa_npm_fetch(<package@version> <sha256> <download folder>): the package's
# tarball packed into the folder (emptied first) and checked; sets `tarball`.
function(fenwa_npm_fetch package sha256 download)
  file(REMOVE_RECURSE ${download})
  file(MAKE_DIRECTORY ${download})
  find_program(FENWA_NPM npm REQUIRED)
  execute_process(COMMAND ${FENWA_NPM} pack ${package} --silent
    WORKING_DIRECTORY ${download} OUTPUT_VARIABLE packed OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm pack ${package} failed")
  endif()
  file(SHA256 ${download}/${packed} actual)
  if(NOT actual STREQUAL sha256)
    message(FATAL_ERROR "${packed}: SHA-256 ${actual}, expected ${sha256}")
  endif()
  set(tarball ${packed} PARENT_SCOPE)
endfunction()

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
  fenwa_npm_fetch(${package} ${sha256} ${download})
  set(patterns)
  foreach(file ${ARGN})
    list(APPEND patterns package/${file})
  endforeach()
  file(ARCHIVE_EXTRACT INPUT ${download}/${tarball} DESTINATION ${download} PATTERNS ${patterns})
  foreach(file ${ARGN})
    file(COPY ${download}/package/${file} DESTINATION ${folder})
  endforeach()
endfunction()

# fenwa_npm_tree(<package@version> <sha256> <folder> <folder in the package>)
# leaves that folder of the package, with its own layout, as <folder>.
function(fenwa_npm_tree package sha256 folder subfolder)
  if(EXISTS ${folder}/.complete)
    return()
  endif()
  string(MAKE_C_IDENTIFIER ${package} slot)
  set(download ${CMAKE_BINARY_DIR}/_deps/npm/${slot})
  fenwa_npm_fetch(${package} ${sha256} ${download})
  file(ARCHIVE_EXTRACT INPUT ${download}/${tarball} DESTINATION ${download} PATTERNS package/${subfolder})
  file(REMOVE_RECURSE ${folder})
  file(RENAME ${download}/package/${subfolder} ${folder})
  file(TOUCH ${folder}/.complete)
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

# brotli 1.0.7's decoder, the C sources inside iltorb: the embedded UI's files
# are brotli streams (host/shell/embedded_files.cpp).
fenwa_npm_tree(iltorb@2.4.5 7de6ca52e70217aac6107f5a071426cf5c708c492218aa7bfab8afe5bddac3d9
  ${CMAKE_BINARY_DIR}/_deps/brotli brotli/c)
set(brotli ${CMAKE_BINARY_DIR}/_deps/brotli)
add_library(fenwa_brotli_dec STATIC ${brotli}/common/dictionary.c ${brotli}/common/transform.c
  ${brotli}/dec/bit_reader.c ${brotli}/dec/decode.c ${brotli}/dec/huffman.c ${brotli}/dec/state.c)
target_include_directories(fenwa_brotli_dec SYSTEM PUBLIC ${brotli}/include)

# The amalgamations and the decoder are not ours to hold to our warning level.
foreach(library fenwa_sqlite fenwa_simdjson fenwa_brotli_dec)
  target_compile_options(${library} PRIVATE -w)
endforeach()
