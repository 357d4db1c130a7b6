# Cross toolchain: 32-bit Windows binaries from mingw-w64 on a Linux host.
# The posix thread model gives the C++ runtime std::mutex and std::thread, which GoogleTest needs;
# everything is linked statically, so no winpthread DLL ships beside the binaries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QUARROW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${QUARROW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUARROW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${QUARROW_TRIPLE}-windres)
set(CMAKE_AR           ${QUARROW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       ${QUARROW_TRIPLE}-ranlib CACHE FILEPATH "")

# The dependency prefix is searched before the compiler's own sysroot.
set(CMAKE_FIND_ROOT_PATH /usr/${QUARROW_TRIPLE} ${QUARROW_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
