# Puts the built script into the page's template (cmake -P, from web.cmake):
# TEMPLATE, SCRIPT and PAGE name the files. The template holds the marker
# @DAYCOUNT_PROGRAM@ once, inside a <script> element of its own.
file(READ ${TEMPLATE} template)
file(READ ${SCRIPT} script)
string(FIND "${template}" "@DAYCOUNT_PROGRAM@" first)
string(FIND "${template}" "@DAYCOUNT_PROGRAM@" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
  message(FATAL_ERROR "${TEMPLATE} must hold @DAYCOUNT_PROGRAM@ once")
endif()
# Inside <script>, "</script" would end the element early and "<!--" would
# change how the rest is parsed.
string(TOLOWER "${script}" lower)
foreach(breaking "</script" "<!--")
  string(FIND "${lower}" "${breaking}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${SCRIPT} holds \"${breaking}\": it cannot go inside the page as it is")
  endif()
endforeach()
string(REPLACE "@DAYCOUNT_PROGRAM@" "${script}" page "${template}")
file(WRITE ${PAGE} "${page}")
