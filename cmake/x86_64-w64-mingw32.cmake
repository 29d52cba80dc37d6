# Cross toolchain: 64-bit Windows (x64, x86_64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QW_TRIPLE x86_64-w64-mingw32)
set(QW_WINE_LOADER wine64)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
