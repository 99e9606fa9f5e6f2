# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads flavour, which
# has std::thread and std::mutex). Programs are linked statically, so that one .exe runs
# without the compiler's DLLs beside it; tests run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LAT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LAT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LAT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LAT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LAT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# This GCC warns falsely of overlapping copies inside std::string (GCC bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
# Windows 7 and later: the wide-character APIs used here are all there.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

find_program(LAT_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(LAT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LAT_WINE})
endif()
