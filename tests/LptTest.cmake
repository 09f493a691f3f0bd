# lpt_add_gtest(NAME SOURCES...): a GoogleTest program linked with the core.
# On Linux each case becomes a CTest test; under Wine the whole program is one
# test (a cold Wine start exceeds discovery's time-out), run in the build
# folder's own prefix after the prefix has been set up once.
set(LPT_WINE_ENV "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")

function(lpt_wine_test test)
  if(CMAKE_CROSSCOMPILING)
    # No display for these: an error box would otherwise wait for a click.
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${LPT_WINE_ENV}" FIXTURES_REQUIRED wineprefix
                         ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  endif()
endfunction()

function(lpt_add_gtest name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE lpt-core GTest::gmock GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    lpt_wine_test(${name})
  else()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()
