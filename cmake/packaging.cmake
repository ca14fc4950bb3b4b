# Installing daycount and packing it, by the system it is built for:
#
#   POSIX:   cmake --install build [--prefix DIR] puts bin/daycount,
#            share/man/man1/daycount.1 and share/doc/daycount/README.md under
#            the prefix (DESTDIR honoured); cpack -G DEB in the build folder
#            makes daycount_<version>_<architecture>.deb.
#   Windows: cpack makes a ZIP of daycount.exe with the README.
#   Web:     the build's one artefact is daycount.html itself; nothing to pack.
#
# The man page's own checks (options against --help, the formatters' lint)
# are tests here too, since they need no test library.

include(GNUInstallDirs)

set(DAYCOUNT_MAN_PAGE ${PROJECT_SOURCE_DIR}/doc/daycount.1)

# The package's maintainer, by default the contact of the program's closing
# line, so that one place names both unless a packager says otherwise.
file(READ ${PROJECT_SOURCE_DIR}/app/contactSettings.h DAYCOUNT_CONTACT_SETTINGS)
foreach(part Address Name)
  if(NOT DAYCOUNT_CONTACT_SETTINGS MATCHES "contact${part}[ \n]*=[ \n]*\"([^\"]+)\"")
    message(FATAL_ERROR "app/contactSettings.h: no contact${part} = \"...\" found")
  endif()
  set(DAYCOUNT_CONTACT_${part} "${CMAKE_MATCH_1}")
endforeach()
set(DAYCOUNT_PACKAGE_MAINTAINER "${DAYCOUNT_CONTACT_Name} <${DAYCOUNT_CONTACT_Address}>" CACHE STRING
  "The package's maintainer, \"Name <address>\"")

set(CPACK_PACKAGE_NAME daycount)
set(CPACK_PACKAGE_VENDOR "${DAYCOUNT_CONTACT_Name}")
set(CPACK_PACKAGE_CONTACT "${DAYCOUNT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert dates between the Julian and Gregorian calendars")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "daycount converts a date between the Julian and the Gregorian calendars\n"
  "and shows its Julian Day number, for years 1 to 4800 AD or BC. It keeps the\n"
  "80 x 25 text screen, the texts and the line editor of a PC console program,\n"
  "drawn on the terminal. With its answers from a pipe or a file it writes a\n"
  "transcript of the screen to standard output instead.")
set(CPACK_STRIP_FILES ON)

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  install(TARGETS daycount RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME daycount-${PROJECT_VERSION}-windows-x86_64)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Emscripten")
  # The page is the artefact: no install rules, no package.
else()
  install(TARGETS daycount RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${DAYCOUNT_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DAYCOUNT_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debianPackageTree.cmake)
  set(CPACK_DAYCOUNT_STRIP ${CMAKE_STRIP})
endif()

include(CPack)

if(BUILD_TESTING AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME manPageMatchesHelp COMMAND ${CMAKE_COMMAND}
    -DDAYCOUNT=$<TARGET_FILE:daycount> -DMAN_PAGE=${DAYCOUNT_MAN_PAGE} -DREADME=${PROJECT_SOURCE_DIR}/README.md
    -P ${PROJECT_SOURCE_DIR}/tests/manPage/helpMatchesManPage.cmake)
  set_tests_properties(manPageMatchesHelp PROPERTIES TIMEOUT ${DAYCOUNT_PROCESS_TEST_TIMEOUT})

  # Each formatter must take the page without a word; where one is missing the
  # test says so and is skipped.
  function(checkManPageWith tool)
    find_program(DAYCOUNT_${tool}_PROGRAM ${tool})
    if(DAYCOUNT_${tool}_PROGRAM)
      add_test(NAME manPage_${tool} COMMAND ${DAYCOUNT_${tool}_PROGRAM} ${ARGN} ${DAYCOUNT_MAN_PAGE})
      set_tests_properties(manPage_${tool} PROPERTIES FAIL_REGULAR_EXPRESSION "."
        TIMEOUT ${DAYCOUNT_PROCESS_TEST_TIMEOUT})
    else()
      add_test(NAME manPage_${tool} COMMAND ${CMAKE_COMMAND} -E echo
        "${tool} is not installed, so the man page is not checked with it (apt-get install ${tool})")
      set_tests_properties(manPage_${tool} PROPERTIES SKIP_REGULAR_EXPRESSION "is not installed")
    endif()
  endfunction()
  checkManPageWith(mandoc -Tlint)
  checkManPageWith(groff -ww -z -man)
endif()
