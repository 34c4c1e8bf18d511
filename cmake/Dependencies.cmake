# zlib, libpng, libjpeg and GoogleTest for the target.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GTest REQUIRED)

add_library(rd_deps INTERFACE)
target_link_libraries(rd_deps INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
