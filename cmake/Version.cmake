# lpt-version: the project's version and, for a build from a git checkout,
# the commit. The commit is looked up at every build, not only when CMake
# runs, and the generated source changes only when the commit does, so an
# unchanged tree recompiles nothing.
find_package(Git QUIET)
set(LPT_VERSION_SOURCE ${CMAKE_BINARY_DIR}/generated/BuildVersion.cpp)
set(lpt_version_command
    ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${LPT_VERSION_SOURCE}
    -DVERSION=${PROJECT_VERSION} -DGIT=${GIT_EXECUTABLE}
    -P ${CMAKE_CURRENT_LIST_DIR}/WriteBuildVersion.cmake)
# Once now, so that the source exists before the first build.
execute_process(COMMAND ${lpt_version_command})
add_custom_target(lpt-version-stamp COMMAND ${lpt_version_command}
                  BYPRODUCTS ${LPT_VERSION_SOURCE} VERBATIM)
add_library(lpt-version STATIC ${LPT_VERSION_SOURCE})
add_dependencies(lpt-version lpt-version-stamp)
target_include_directories(lpt-version PUBLIC ${PROJECT_SOURCE_DIR}/src)
