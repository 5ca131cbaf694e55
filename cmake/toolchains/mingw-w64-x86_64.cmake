# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the
# posix thread model, which std::thread and std::jthread need).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ENGINE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ENGINE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ENGINE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ENGINE_MINGW_PREFIX}-windres)
# Packages are looked for under these roots only (never the build machine's own): a game's
# build adds an installed engine's prefix with -DCMAKE_FIND_ROOT_PATH=<prefix>.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ENGINE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The C and C++ runtimes go into each program, so it runs with no DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Built programs run under Wine (tests included): the top-level CMakeLists.txt sets the
# emulator to the build's wine-run.
