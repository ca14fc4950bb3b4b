# The part every Linux cross build shares; a thin file per machine names its
# GNU triple, its processor and its qemu-user program, then includes this:
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Debian's cross compilers (g++-<triple>) build it; the tests run under
# qemu-user (Debian: qemu-user) with the machine's libraries from
# /usr/<triple>, or natively where the kernel runs the machine's programs. Without qemu the build still works, and ctest cannot run the
# suite.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${DAYCOUNT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${DAYCOUNT_CROSS_TRIPLE}-g++)

# Libraries and packages only from the machine's own tree, never the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${DAYCOUNT_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A machine the build machine's kernel runs itself (32-bit x86 on x86-64)
# needs only its dynamic loader with its libraries; the thin file names the
# loader. Otherwise qemu-user runs the programs.
set(DAYCOUNT_CROSS_LIBRARIES /usr/${DAYCOUNT_CROSS_TRIPLE}/lib)
unset(CMAKE_CROSSCOMPILING_EMULATOR)
if(DAYCOUNT_CROSS_LOADER AND EXISTS ${DAYCOUNT_CROSS_LIBRARIES}/${DAYCOUNT_CROSS_LOADER})
  execute_process(COMMAND ${DAYCOUNT_CROSS_LIBRARIES}/${DAYCOUNT_CROSS_LOADER} --version
                  RESULT_VARIABLE loaderStatus OUTPUT_QUIET ERROR_QUIET)
  if(loaderStatus EQUAL 0)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DAYCOUNT_CROSS_LIBRARIES}/${DAYCOUNT_CROSS_LOADER}
        --library-path ${DAYCOUNT_CROSS_LIBRARIES})
  endif()
endif()
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(DAYCOUNT_QEMU_${DAYCOUNT_QEMU} NAMES ${DAYCOUNT_QEMU})
  if(DAYCOUNT_QEMU_${DAYCOUNT_QEMU})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DAYCOUNT_QEMU_${DAYCOUNT_QEMU}} -L /usr/${DAYCOUNT_CROSS_TRIPLE})
  endif()
endif()
