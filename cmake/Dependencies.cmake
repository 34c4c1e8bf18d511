# zlib, libpng, libjpeg and GoogleTest for the target.
if(WIN32)
    # zlib from the mingw-w64 sysroot, libpng and libjpeg-turbo from the cache
    # built by scripts/win32-deps.sh, all static; GoogleTest from its sources.
    set(ZLIB_USE_STATIC_LIBS ON)
    set(RD_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the win32 build")
endif()

find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

if(WIN32)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${RD_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
    find_package(GTest REQUIRED)
endif()

add_library(rd_deps INTERFACE)
target_link_libraries(rd_deps INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
