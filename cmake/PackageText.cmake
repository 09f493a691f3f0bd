# The texts that the packages say about themselves (the .deb's Description,
# the zip's README.txt), made at configure time from the sources that cannot
# go stale: the parts from the catalogue (src/chips/Catalogue.h), the exit
# codes from the README's "Exit codes:" paragraph. A change to either
# configures again.
set(catalogue_file ${PROJECT_SOURCE_DIR}/src/chips/Catalogue.h)
set(readme_file ${PROJECT_SOURCE_DIR}/README.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${catalogue_file} ${readme_file})

# text wrapped to lines of at most width characters, joined by newlines.
function(lpt_wrap text width out)
  # CMake lists split at semicolons: keep them out of the words, as a
  # character of the same width.
  string(ASCII 1 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REGEX MATCHALL "[^ \n]+" words "${text}")
  set(wrapped "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND wrapped "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(APPEND wrapped "${line}")
  string(REPLACE "${semicolon}" ";" wrapped "${wrapped}")
  set(${out} "${wrapped}" PARENT_SCOPE)
endfunction()

# The parts, by family, in the catalogue's order.
file(READ ${catalogue_file} catalogue)
string(REGEX MATCHALL "\\.name = \"25[0-9]+\"" spi_names "${catalogue}")
string(REGEX REPLACE "\\.name = \"([^\"]+)\"" "\\1" spi_names "${spi_names}")
string(REGEX MATCHALL "\\.alias = \"95[0-9]+\"" spi_aliases "${catalogue}")
string(REGEX REPLACE "\\.alias = \"([^\"]+)\"" "\\1" spi_aliases "${spi_aliases}")
string(REGEX MATCHALL "constexpr ChipInfo k93C[0-9]+" microwire_names "${catalogue}")
string(REGEX REPLACE "constexpr ChipInfo k" "" microwire_names "${microwire_names}")
if(NOT spi_names OR NOT spi_aliases OR NOT microwire_names)
  message(FATAL_ERROR "no parts found in ${catalogue_file}: PackageText.cmake reads it")
endif()
list(GET spi_aliases 0 first_alias)
list(GET spi_aliases -1 last_alias)
list(JOIN spi_names ", " spi_text)
list(JOIN microwire_names ", " microwire_text)
set(variants "")
if(catalogue MATCHES "\"93C[0-9]+A\", X8Only")
  list(APPEND variants "the x8-only A")
endif()
if(catalogue MATCHES "\"93C[0-9]+B\", X16Only")
  list(APPEND variants "the x16-only B")
endif()
if(catalogue MATCHES "\\.alias = \"93C[0-9]+C\"")
  list(APPEND variants "the C with an ORG pin")
endif()
list(JOIN variants ", " variants_text)
string(REGEX REPLACE ", ([^,]+)$" " and \\1" variants_text "${variants_text}")
set(LPT_PARTS_TEXT "25-series SPI parts (${spi_text}; also sold as ${first_alias} to \
${last_alias}) and 93-series Microwire parts (${microwire_text}; each also as ${variants_text})")

# The exit codes: the README's paragraph, less its Markdown.
file(READ ${readme_file} readme)
string(REGEX MATCH "\nExit codes: [^\n]+(\n[^\n]+)*" exit_codes "${readme}")
if(NOT exit_codes)
  message(FATAL_ERROR "no \"Exit codes:\" paragraph in ${readme_file}: PackageText.cmake reads it")
endif()
string(STRIP "${exit_codes}" exit_codes)
string(REPLACE "`" "" exit_codes "${exit_codes}")
string(REPLACE "\n" " " LPT_EXIT_CODES_TEXT "${exit_codes}")
