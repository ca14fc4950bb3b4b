# Cross-building for Linux on 32-bit ARM with hardware floating point
# (Debian: g++-arm-linux-gnueabihf, qemu-user).
#   cmake -S . -B build-<name> -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(DAYCOUNT_CROSS_TRIPLE arm-linux-gnueabihf)
set(DAYCOUNT_DEBIAN_ARCHITECTURE armhf)
set(DAYCOUNT_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linuxCross.cmake)
