# Cross-compiles for Windows with Debian's MinGW-w64 posix-thread compilers;
# the architecture file that includes this one sets GAMELIST_ARCH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${GAMELIST_ARCH})
set(GAMELIST_TRIPLE ${GAMELIST_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${GAMELIST_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GAMELIST_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GAMELIST_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GAMELIST_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Tests and tools run under Wine through our runner.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/winrun)
