# cmake -DHELP2MAN=... -DGZIP=... -DPROGRAM=... -DVERSION=... -DOUTPUT=x.1.gz -P ManPage.cmake
# The man page of lpt-eeprom: help2man turns `lpt-eeprom --help` into the
# page, and the --help of every command that it lists becomes the section
# COMMANDS, so a new command or option reaches the page by itself.
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
set(ENV{LPT_EEPROM_PORT} "")

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${failed}")
endif()

# Text for roff: backslashes escaped, and a line that starts with a dot or
# an apostrophe would be read as a request.
function(roff_text text var)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# The command names: the lines of the "Subcommands:" block.
string(REGEX MATCH "Subcommands:\n(.*)" block "${help}")
set(block "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "(^|\n)  [a-z]+" names "${block}")
set(commands "[COMMANDS]\n")
foreach(name IN LISTS names)
  string(STRIP "${name}" name)
  execute_process(COMMAND ${PROGRAM} ${name} --help OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${PROGRAM} ${name} --help failed: ${failed}")
  endif()
  roff_text("${text}" text)
  string(APPEND commands ".SS ${name}\n.nf\n${text}.fi\n")
endforeach()
if(names STREQUAL "")
  message(FATAL_ERROR "no commands found in ${PROGRAM} --help")
endif()
string(APPEND commands "[SEE ALSO]\nThe README and the note on ppdev access (ppdev-access.txt) in share/doc/lpt-eeprom/ under the installation prefix, /usr for the package.\n")

string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})
file(WRITE ${page}.include "${commands}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=1 --version-string=${VERSION}
          "--name=read and write serial EEPROMs in a parallel-port socket"
          --include=${page}.include --output=${page} ${PROGRAM}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man failed: ${failed}")
endif()
execute_process(COMMAND ${GZIP} -9nf ${page} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed: ${failed}")
endif()
