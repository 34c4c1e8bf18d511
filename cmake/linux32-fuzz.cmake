# Toolchain: the linux32 build with Debian's clang 14, whose i386 run-time
# libraries carry libFuzzer and the sanitizers.
include(${CMAKE_CURRENT_LIST_DIR}/linux32.cmake)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
