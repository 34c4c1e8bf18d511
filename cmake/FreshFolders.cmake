# cmake -DROOT=... -DNAMES=a,b,... -P FreshFolders.cmake
# Removes ROOT with all it holds and makes it anew with one empty folder for
# each name.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${ROOT}")
string(REPLACE "," ";" names "${NAMES}")
foreach(name IN LISTS names)
    file(MAKE_DIRECTORY "${ROOT}/${name}")
endforeach()
