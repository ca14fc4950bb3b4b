# Cross-building for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The -posix compilers: their thread model gives std::thread and std::mutex,
# which GoogleTest needs. The tests run under wine (Debian: wine64) as the
# cross-compiling emulator; without wine the build still works, and ctest
# cannot run the Windows suite.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DAYCOUNT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DAYCOUNT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DAYCOUNT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DAYCOUNT_MINGW_TRIPLE}-windres)

# Libraries and packages only from the MinGW-w64 tree, never the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${DAYCOUNT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian 12 keeps the wine64 loader off PATH, in /usr/lib/wine.
find_program(DAYCOUNT_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine)
if(DAYCOUNT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DAYCOUNT_WINE})
endif()
