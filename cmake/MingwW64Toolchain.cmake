# Cross-builds Core and its tests for 64-bit Windows with Debian's mingw-w64 (POSIX threads
# flavour), e.g.
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake \
#         -DHARKEL_BUILD_UI=OFF -DHARKEL_BUILD_BENCH=OFF
# The programs are linked statically, so they run under Wine without any DLL search set-up;
# CTest runs them through Wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HARKEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HARKEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HARKEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${HARKEL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HARKEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian installs the 64-bit loader outside PATH.
find_program(HARKEL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(HARKEL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${HARKEL_WINE})
endif()
