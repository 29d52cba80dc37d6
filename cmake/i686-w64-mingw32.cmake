# Cross toolchain: 32-bit Windows (Win32, i686).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QW_TRIPLE i686-w64-mingw32)
set(QW_WINE_LOADER wine)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
