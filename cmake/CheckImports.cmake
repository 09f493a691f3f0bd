# Fails when a Windows program imports a function that is not on the list of
# those known to exist on 32-bit Windows XP SP3: such a program would not
# start there ("The procedure entry point ... could not be located").
#   cmake -DOBJDUMP=<objdump> -DALLOWED=<list file> -DPROGRAMS=<a.exe|b.exe> -P CheckImports.cmake
# The list file holds one dll!function a line (the DLL in lower case); # starts
# a comment.
cmake_minimum_required(VERSION 3.25)

foreach(variable OBJDUMP ALLOWED PROGRAMS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CheckImports.cmake: -D${variable}=... is missing")
  endif()
endforeach()

file(STRINGS "${ALLOWED}" lines)
set(allowed "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(NOT line STREQUAL "")
    list(APPEND allowed "${line}")
  endif()
endforeach()

string(REPLACE "|" ";" programs "${PROGRAMS}")
set(failed FALSE)
foreach(program IN LISTS programs)
  execute_process(COMMAND "${OBJDUMP}" -p "${program}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${program} failed (${status})")
  endif()
  # The import tables: a "DLL Name:" line, then one line per entry with its
  # hint (or ordinal) and name, up to a blank line.
  string(REPLACE ";" "," dump "${dump}")
  string(REPLACE "\n" ";" dump "${dump}")
  set(dll "")
  set(imports "")
  foreach(line IN LISTS dump)
    if(line MATCHES "^\tDLL Name: (.+)$")
      string(TOLOWER "${CMAKE_MATCH_1}" dll)
    elseif(line STREQUAL "")
      set(dll "")
    elseif(NOT dll STREQUAL "" AND line MATCHES "^\t[0-9a-fA-F]+\t *([0-9]+)(  (.*))?$")
      if(CMAKE_MATCH_3 STREQUAL "")
        list(APPEND imports "${dll}!#${CMAKE_MATCH_1}")  # by ordinal
      else()
        list(APPEND imports "${dll}!${CMAKE_MATCH_3}")
      endif()
    endif()
  endforeach()
  list(LENGTH imports count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${program}: no imports found in the objdump listing")
  endif()
  set(missing "")
  foreach(import IN LISTS imports)
    if(NOT import IN_LIST allowed)
      list(APPEND missing "${import}")
    endif()
  endforeach()
  get_filename_component(name "${program}" NAME)
  if(missing)
    set(failed TRUE)
    list(JOIN missing "\n  " text)
    message("${name}: ${count} imports, not known on Windows XP SP3:\n  ${text}")
  else()
    message("${name}: all ${count} imports exist on Windows XP SP3")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR
    "Each function above is either missing on Windows XP (avoid it, or look it up at run time) "
    "or not yet on the list: add it to ${ALLOWED} only once Microsoft's documentation shows it "
    "on Windows XP or earlier.")
endif()
