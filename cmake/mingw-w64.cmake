# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix thread model, which the
# C++ standard library's threads and std::filesystem need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${PV_MINGW}-windres)
set(CMAKE_AR ${PV_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${PV_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries cross-built by scripts/build-windows.sh live in PV_WIN_PREFIX.
if(DEFINED ENV{PV_WIN_PREFIX})
  set(PV_WIN_PREFIX $ENV{PV_WIN_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${PV_MINGW} ${PV_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs and DLLs must run on a machine without the compiler's runtime DLLs:
# libgcc, libstdc++ and winpthread are linked in. Everything is linked statically (the
# system's DLLs and SDL's are still reached through their import libraries): only the
# winpthread objects a program uses, and not the archive's own version resource, which would
# take the place of the program's or the library's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
