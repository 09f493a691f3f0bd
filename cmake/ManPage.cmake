# cmake -DHELP2MAN=... -DGZIP=... -DAWK=... -DWRAP=wrap-help.awk -DPROGRAM=...
#       -DVERSION=... -DSUMMARY=... -DCOMMANDS=ON|OFF -DSEE_ALSO=... -DOUTPUT=x.1.gz
#       -P ManPage.cmake
# The man page of one program: help2man turns `PROGRAM --help` into the
# page. With COMMANDS, the --help of every command that it lists becomes the
# section COMMANDS, so a new command or option reaches the page by itself.
# The commands' help is preformatted text, wrapped to fit 80 columns with
# the page's indent.
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
set(ENV{LPT_EEPROM_PORT} "")
set(ENV{LPT_EEPROM_CONTENT} "")
# The window's --help names its default file under the home folder: as "~",
# not the home of whoever built the page.
set(ENV{HOME} "~")
# The windows print their help without a display.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(wrap_width 72)

# Text for roff: backslashes escaped, and a line that starts with a dot or
# an apostrophe would be read as a request.
function(roff_text text var)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

function(wrapped_help command var)
  execute_process(COMMAND ${PROGRAM} ${command} --help
                  COMMAND ${AWK} -v width=${wrap_width} -f ${WRAP}
                  OUTPUT_VARIABLE text RESULTS_VARIABLE results)
  foreach(result IN LISTS results)
    if(result)
      message(FATAL_ERROR "${PROGRAM} ${command} --help failed: ${results}")
    endif()
  endforeach()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

set(include "")
if(COMMANDS)
  execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${PROGRAM} --help failed: ${failed}")
  endif()
  # The command names: the lines of the "Subcommands:" block, which ends at
  # the first empty line (the examples follow it).
  string(REGEX MATCH "\nSubcommands:\n([^\n]+\n)+" block "${help}")
  string(REGEX MATCHALL "\n  [a-z]+" names "${block}")
  if(names STREQUAL "")
    message(FATAL_ERROR "no commands found in ${PROGRAM} --help")
  endif()
  string(APPEND include "[COMMANDS]\n")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    wrapped_help(${name} text)
    roff_text("${text}" text)
    string(APPEND include ".SS ${name}\n.nf\n${text}.fi\n")
  endforeach()
endif()
string(APPEND include "[SEE ALSO]\n${SEE_ALSO}\n")

string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})
file(WRITE ${page}.include "${include}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=1 --version-string=${VERSION} "--name=${SUMMARY}"
          --include=${page}.include --output=${page} ${PROGRAM}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man failed: ${failed}")
endif()

# help2man gives the lines of an "Examples:" block as one paragraph: one
# example a line.
file(READ ${page} text)
string(REGEX MATCH "\n\\.SH EXAMPLES\n\\.IP\n[^.][^\n]*(\n[^.][^\n]*)*" examples "${text}")
if(examples)
  string(REGEX REPLACE "\n([^.])" "\n.br\n\\1" broken "${examples}")
  string(REPLACE "\n.IP\n.br\n" "\n.IP\n" broken "${broken}")
  string(REPLACE "${examples}" "${broken}" text "${text}")
  file(WRITE ${page} "${text}")
endif()

execute_process(COMMAND ${GZIP} -9nf ${page} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed: ${failed}")
endif()
