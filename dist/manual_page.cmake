# cmake -DPROGRAM=exe -DNAME=name -DSUMMARY=text -DVERSION=v -DOUT=file.1.gz -P manual_page.cmake
# Writes the program's manual page from its own --help text, so the page never drifts from the
# program. The help text is kept as it is printed (a preformatted block).
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help ERROR_VARIABLE help_err
                RESULT_VARIABLE result)
if(help STREQUAL "")
  set(help "${help_err}")  # some tools print their usage on standard error
endif()
if(help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help printed nothing")
endif()
# roff: a backslash is written \e, and a line may not start with a control character.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TOUPPER "${NAME}" title)
file(WRITE ${OUT}.tmp
".TH ${title} 1 \"\" \"ZelTennis ${VERSION}\" \"User Commands\"
.SH NAME
${NAME} \\- ${SUMMARY}
.SH DESCRIPTION
.nf
${help}.fi
.SH SEE ALSO
.BR zeltennis (1),
.BR zeltennis-cfg (1),
.BR zeltennis-court (1),
.BR zeltennis-board (1)
")
execute_process(COMMAND gzip -9n -c ${OUT}.tmp OUTPUT_FILE ${OUT} RESULT_VARIABLE gz)
file(REMOVE ${OUT}.tmp)
if(NOT gz EQUAL 0)
  message(FATAL_ERROR "gzip failed")
endif()
