# The part of the two cross toolchains that is the same: the mingw-w64
# posix-thread compilers of QW_TRIPLE, the find roots, and the Wine loader
# QW_WINE_LOADER (in /usr/lib/wine) through which CTest starts the tests.
# Debian's wine wrapper is not used: it picks the 32-bit loader whenever it
# is installed, even where 32-bit programs cannot run.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER   ${QW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${QW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

find_program(QW_WINE NAMES ${QW_WINE_LOADER} PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(QW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QW_WINE})
endif()
