# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix-thread compilers, which
# give std::thread and std::mutex), linked statically so that the program is one .exe and a test
# plug-in one module: Windows has no libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORLENZA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${ORLENZA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORLENZA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${ORLENZA_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot only; programs (juceaide, ninja) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ORLENZA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
