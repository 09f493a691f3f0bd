# lpt_platform_sources(VAR PATTERN...): the files of the calling folder that
# match the patterns, for this platform: the platform is chosen by file name,
# *_win32.cpp only on Windows and *_linux.cpp only on Linux.
function(lpt_platform_sources var)
  set(globs "")
  foreach(pattern IN LISTS ARGN)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  endforeach()
  file(GLOB found CONFIGURE_DEPENDS ${globs})
  if(WIN32)
    list(FILTER found EXCLUDE REGEX "_linux\\.cpp$")
  else()
    list(FILTER found EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${var} ${found} PARENT_SCOPE)
endfunction()
