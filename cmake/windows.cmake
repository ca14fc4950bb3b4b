# The Windows build: the host folder platform/windows/, one executable that
# needs no DLL but Windows' own, and the test suite built against GoogleTest
# from source when cross-compiling (a Windows GoogleTest is not installed).
# Included from CMakeLists.txt before the targets are defined; the part that
# needs them runs at the end of CMakeLists.txt.
set(DAYCOUNT_HOST_FOLDER windows)

# The C and C++ run-times and winpthreads linked in.
add_link_options(-static)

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

# The tests are listed when ctest runs them, not after linking: building runs
# nothing under wine (which would make a wine prefix of its own before the
# user has chosen one), and builds all the same where wine is missing.
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(STATUS "No wine found: the Windows tests are built but cannot run here (apt-get install wine64)")
  endif()
endif()

function(daycount_windows_targets)
  # The console session, in tmux through wine: a script run on the build
  # machine, not through the emulator.
  if(BUILD_TESTING)
    add_test(NAME WindowsConsole.SessionInTmux
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/platform/windows/consoleTmuxTest.sh
                     $<TARGET_FILE:daycount> "${CMAKE_CROSSCOMPILING_EMULATOR}")
    set_tests_properties(WindowsConsole.SessionInTmux PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
  endif()
endfunction()
cmake_language(DEFER CALL daycount_windows_targets)
