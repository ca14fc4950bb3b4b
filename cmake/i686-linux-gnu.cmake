# Cross-building for Linux on 32-bit x86 (Debian: g++-i686-linux-gnu, qemu-user).
#   cmake -S . -B build-<name> -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DAYCOUNT_CROSS_TRIPLE i686-linux-gnu)
set(DAYCOUNT_DEBIAN_ARCHITECTURE i386)
set(DAYCOUNT_QEMU qemu-i386)
# An x86-64 kernel runs 32-bit programs itself (and qemu-i386 7.2 hangs in
# the child of a fork of a dynamically linked program).
set(DAYCOUNT_CROSS_LOADER ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/linuxCross.cmake)
