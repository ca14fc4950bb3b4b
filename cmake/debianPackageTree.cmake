# Run by cpack on the staged tree of the package, before it is packed, for
# what a Debian package holds beyond the install rules: the program without
# the compiler's notes (cpack's own strip keeps them), the manual page
# compressed (gzip -9n, so the bytes are the same on every build), a
# changelog in its documentation, and the licence as Debian's copyright file
# (machine-readable format) in place of LICENSE.
set(tree ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

execute_process(COMMAND ${CPACK_DAYCOUNT_STRIP} --remove-section=.comment --remove-section=.note
  ${tree}/bin/daycount RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "strip failed on bin/daycount")
endif()

string(TIMESTAMP released "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${tree}/share/doc/daycount/changelog
  "daycount (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
  "  * daycount ${CPACK_PACKAGE_VERSION}, packaged from its source tree.\n\n"
  " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${released}\n")

foreach(file IN ITEMS share/man/man1/daycount.1 share/doc/daycount/changelog)
  execute_process(COMMAND gzip -9nf ${tree}/${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endforeach()

# LICENSE as the copyright file: its copyright line in the header, the text
# below that line as the licence (continuation lines, a blank one as " .").
file(READ ${CPACK_DAYCOUNT_LICENSE} licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line")
endif()
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]+\n" "" licence "${licence}")
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${tree}/share/doc/daycount/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: daycount\n"
  "Upstream-Contact: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}\n\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  " ${licence}\n")
file(REMOVE ${tree}/share/doc/daycount/LICENSE)
