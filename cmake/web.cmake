# The WebAssembly build for a browser page, made with emscripten:
#
#   emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release && cmake --build build-web -j
#
# gives build-web/daycount.html, one file holding the page, its script and the
# program, that works opened from disk with no server and no network. The
# portable tests are built too and run under node (ctest --test-dir build-web).
# Included from CMakeLists.txt before any target is made; what needs the
# targets runs at the end of the top directory (daycount_web_targets below).

# The page host in platform/web/.
set(DAYCOUNT_HOST_FOLDER web)

# WebAssembly has no 80-bit unit (long double is 128-bit there): the software
# 80-bit model only.
set(DAYCOUNT_HARDWARE_EXTENDED OFF)

# The program's end unwinds to the top as a C++ exception: exceptions on, in
# every object and at every link.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The libc++ of Debian's emscripten 3.1.6 has no std::bit_cast; this header
# gives it, and is the one place that knows.
add_compile_options("SHELL:-include ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/bitCastCompat.h")

# Debian's emscripten runs its JavaScript tools (the acorn optimizer, at the
# link) under whatever node is on PATH; a node not from Debian (nodesource)
# does not look in Debian's module folder, where acorn is installed.
find_path(DAYCOUNT_NODE_MODULES acorn/package.json
  PATHS /usr/share/nodejs /usr/lib/nodejs NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(DAYCOUNT_NODE_MODULES)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${DAYCOUNT_NODE_MODULES})
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${DAYCOUNT_NODE_MODULES})
endif()

# The tests run under node. The toolchain's emulator setting adds a flag that
# the node of these machines (20) refuses: node alone.
find_program(DAYCOUNT_NODE NAMES node nodejs NO_CMAKE_FIND_ROOT_PATH)
if(DAYCOUNT_NODE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DAYCOUNT_NODE})
endif()

if(BUILD_TESTING)
  # No GoogleTest library for WebAssembly is installed: built here from the
  # sources Debian's googletest package installs, without threads (none in
  # this build), and without our warnings (it is not our code).
  find_path(DAYCOUNT_GOOGLETEST_SOURCE googletest/CMakeLists.txt
    PATHS /usr/src/googletest NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT DAYCOUNT_GOOGLETEST_SOURCE)
    message(FATAL_ERROR "the web build's tests need GoogleTest's sources: apt-get install googletest")
  endif()
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${DAYCOUNT_GOOGLETEST_SOURCE}/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)

  # Left out under node: the tests of the POSIX hosts (ptys, signals, tmux)
  # and those that start the built program as a child process
  # (tests/support/runBinary.h). node runs one WebAssembly program, with no
  # processes, terminals or signals of its own to give it.
  file(GLOB_RECURSE DAYCOUNT_TESTS_LEFT_OUT CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/platform/posix/*Test.cpp)
  file(GLOB_RECURSE daycount_all_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp)
  foreach(test_source ${daycount_all_tests})
    file(STRINGS ${test_source} runs_binary REGEX "#include \"tests/support/(runBinary|tmuxRun)\\.h\"")
    if(runs_binary)
      list(APPEND DAYCOUNT_TESTS_LEFT_OUT ${test_source})
    endif()
  endforeach()
endif()

function(daycount_web_targets)
  # The program for the page: the key wait suspends it and gives the page back
  # to the browser (Asyncify, with room for the program's whole call stack at
  # the wait); the WebAssembly inside the script (no second file to fetch);
  # no file system (standard output and error go to the page's script); the
  # run's end, after main, left to the page.
  target_link_options(daycount PRIVATE
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    -sSINGLE_FILE=1 -sENVIRONMENT=web -sFILESYSTEM=0 -sEXIT_RUNTIME=1)

  # The tests under node (the toolchain's CMAKE_CROSSCOMPILING_EMULATOR): the
  # host's files as they are (the fuzz corpus, ...), memory as they need, the
  # exit status passed on. The WebAssembly is compiled in one go: the
  # asynchronous path would fetch() the file, which node 20 has but cannot
  # use on a plain path. The link does not optimise again (-O0) what the
  # compiler already optimised: that step took most of each test's build
  # time and gains a test nothing.
  get_property(targets DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target STREQUAL "daycount")
      target_link_options(${target} PRIVATE
        -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -O0)
    endif()
  endforeach()

  # The page: the template with the built script put inside. Emscripten's own
  # HTML output is not used: its minifier step crashes at -O2 in Debian's
  # 3.1.6, and the page is ours to write anyway.
  set(page ${CMAKE_BINARY_DIR}/daycount.html)
  set(template ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/page.html)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${template} -DSCRIPT=$<TARGET_FILE:daycount>
      -DPAGE=${page} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/webPage.cmake
    DEPENDS daycount ${template} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/webPage.cmake
    COMMENT "The page: daycount.html")
  add_custom_target(daycountPage ALL DEPENDS ${page})

  # The browser test: the page in headless Chromium and headless Firefox,
  # driven by puppeteer-core (npm ci --prefix tests/web). It skips an engine
  # that is missing, and reports itself skipped (77) where both are, or the
  # npm packages.
  if(BUILD_TESTING AND DAYCOUNT_NODE)
    add_test(NAME pageBrowserTest
      COMMAND ${DAYCOUNT_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/pageTest.mjs ${page})
    set_tests_properties(pageBrowserTest PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} CALL daycount_web_targets)
