# Cross toolchain: 64-bit Windows (x64) with the mingw-w64 posix-thread compilers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${QW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${QW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Tests are Windows programs: CTest starts them with the 64-bit Wine loader
# itself, since Debian's wine wrapper picks the 32-bit one whenever it is
# installed, even where 32-bit programs cannot run.
find_program(QW_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(QW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QW_WINE})
endif()
