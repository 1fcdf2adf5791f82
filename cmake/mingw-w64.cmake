# Cross-builds for 64-bit Windows with Debian's MinGW-w64, posix flavour: the
# win32 flavour lacks std::mutex and std::thread. scripts/windows.sh uses it:
#   cmake -S . -B build/windows/cross -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#         -DBBCOLOUR_MINGW_PREFIX=<GMP built for MinGW>
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries Debian has no MinGW build of (GMP) live under one prefix of
# their own; pkg-config must see those and nothing of the host's.
set(BBCOLOUR_MINGW_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build/windows/gmp" CACHE PATH
    "Prefix of the libraries built for MinGW (GMP)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BBCOLOUR_MINGW_PREFIX)
set(ENV{PKG_CONFIG_LIBDIR} "${BBCOLOUR_MINGW_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${BBCOLOUR_MINGW_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: no libstdc++, libgcc or winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine, each in a prefix of the test run's own.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/with-wine.sh")
# Test lists are read when ctest runs, inside that prefix, not while building.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
