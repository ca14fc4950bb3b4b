# GoogleTest built from its sources for a cross build, whose machine has no
# GoogleTest installed (Debian: the googletest package). Included before the
# warning options are set, so that GoogleTest builds under its own.
if(BUILD_TESTING AND CMAKE_CROSSCOMPILING AND NOT TARGET GTest::gtest)
  set(DAYCOUNT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
      "GoogleTest's sources (Debian: the googletest package)")
  if(NOT EXISTS ${DAYCOUNT_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources are not in ${DAYCOUNT_GOOGLETEST_SOURCE} "
                        "(apt-get install googletest, or -DBUILD_TESTING=OFF)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${DAYCOUNT_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
