# cmake -DPROGRAM=exe -DNAME=name -DSUMMARY=text -DVERSION=v -DSECTIONS=file -DOUT=file.1 -P manual_page.cmake
# Writes the program's manual page from its own --help text, so the page never drifts from the
# program, followed by the page's FILES, ENVIRONMENT and EXIT STATUS (from SECTIONS) and where
# the documentation is. The help text is kept as it is printed (a preformatted block). Paths of
# the installation are left as @DOCDIR@, @DATADIR@ and @LIBEXECDIR@ for the install step, which
# alone knows the prefix.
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
file(READ ${SECTIONS} sections)
file(WRITE ${OUT}
".TH ${title} 1 \"\" \"ZelTennis ${VERSION}\" \"User Commands\"
.SH NAME
${NAME} \\- ${SUMMARY}
.SH DESCRIPTION
.nf
${help}.fi
${sections}.SH SEE ALSO
.BR zeltennis (1),
.BR zeltennis-cfg (1),
.BR zeltennis-court (1),
.BR zeltennis-board (1)
.PP
The documentation is installed in
.IR @DOCDIR@/ :
README.md, and the pages of docs/ (the configuration file, the venue tools, the protocols,
the live feed, automation).
")
