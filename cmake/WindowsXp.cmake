# The shipped Windows programs must start on 32-bit Windows XP SP3.
# lpt_check_windows_xp_imports(TARGET...): a test that lists the imports of
# each program (objdump -p) and fails on any function that is not on
# cmake/windows-xp-imports.txt, the functions known to exist on XP SP3.
function(lpt_check_windows_xp_imports)
  set(programs "")
  foreach(target IN LISTS ARGN)
    list(APPEND programs "$<TARGET_FILE:${target}>")
  endforeach()
  list(JOIN programs "|" programs)
  add_test(NAME windows-xp-imports
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
                   -DALLOWED=${PROJECT_SOURCE_DIR}/cmake/windows-xp-imports.txt
                   "-DPROGRAMS=${programs}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckImports.cmake)
endfunction()
