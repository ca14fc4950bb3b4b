# Cross-building for Linux on big-endian s390x (Debian: g++-s390x-linux-gnu, qemu-user).
#   cmake -S . -B build-<name> -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(DAYCOUNT_CROSS_TRIPLE s390x-linux-gnu)
set(DAYCOUNT_DEBIAN_ARCHITECTURE s390x)
set(DAYCOUNT_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linuxCross.cmake)
