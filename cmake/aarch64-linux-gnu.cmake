# Cross-building for Linux on 64-bit ARM (Debian: g++-aarch64-linux-gnu, qemu-user).
#   cmake -S . -B build-<name> -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DAYCOUNT_CROSS_TRIPLE aarch64-linux-gnu)
set(DAYCOUNT_DEBIAN_ARCHITECTURE arm64)
set(DAYCOUNT_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linuxCross.cmake)
