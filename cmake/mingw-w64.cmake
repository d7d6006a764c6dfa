# Cross-build for 64-bit Windows with Debian's mingw-w64 (POSIX threads), the
# programs run through Wine (ctest, build-time tools) in a prefix of the build
# folder's own (build-win/wine), never the user's ~/.wine. Mono and Gecko are
# left out of the prefix: nothing here needs them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(FENWA_WINE NAMES wine wine64 HINTS /usr/lib/wine REQUIRED)
find_program(FENWA_WINESERVER NAMES wineserver HINTS /usr/lib/wine REQUIRED)
# The home is a scratch one in the build folder too (Wine links the prefix's
# user folders to it), and Wine makes no menu entries (the same as dev/tests/wine.sh).
set(FENWA_WINE_HOME ${CMAKE_BINARY_DIR}/wine-home)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe= HOME=${FENWA_WINE_HOME}
  XDG_CONFIG_HOME=${FENWA_WINE_HOME}/config XDG_DATA_HOME=${FENWA_WINE_HOME}/data
  XDG_CACHE_HOME=${FENWA_WINE_HOME}/cache ${FENWA_WINE})
