# 64-bit Windows: the build most tests run under wine64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TALLISK_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
