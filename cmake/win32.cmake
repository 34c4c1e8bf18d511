# Toolchain: 32-bit Windows with the i686 mingw-w64 cross compiler (posix
# threads), linked statically so that the executables and DLLs import only
# system DLLs. Test programs run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(RD_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${RD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RD_MINGW_TRIPLE}-windres)

set(RD_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT ${RD_STATIC_RUNTIME})
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${RD_STATIC_RUNTIME})
set(CMAKE_MODULE_LINKER_FLAGS_INIT ${RD_STATIC_RUNTIME})

# Libraries come from the mingw-w64 sysroot and from the cache of libraries
# built for the target (RD_WIN32_DEPS, set by the preset).
set(CMAKE_FIND_ROOT_PATH /usr/${RD_MINGW_TRIPLE})
if(RD_WIN32_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${RD_WIN32_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
