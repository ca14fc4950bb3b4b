# A Linux build for another machine (cmake/linuxCross.cmake): GoogleTest from
# its sources, and the tests listed when ctest runs rather than while building,
# so that building never waits on the emulator. The tests that start the
# program start it through the emulator too (DAYCOUNT_PROGRAM_EMULATOR, its
# words separated by blanks).
include(${CMAKE_CURRENT_LIST_DIR}/googleTestSources.cmake)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  string(JOIN " " DAYCOUNT_PROGRAM_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
else()
  message(STATUS "No ${DAYCOUNT_QEMU} found: the tests are built but cannot run here (apt-get install qemu-user)")
endif()
if(DAYCOUNT_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DAYCOUNT_DEBIAN_ARCHITECTURE})
endif()
