/*
 * Turns a VCD text stream into timed level changes for each signal name. Input is taken word by
 * word: an open section gathers its words until $end, when closeSection acts on them, while level
 * changes go to valueChange. Declarations fill the code-to-name map that valueChange searches, so
 * they must come before $enddefinitions. The first malformed word ends the read with an exception.
 */
#include "sim/VcdReader.h"

#include <istream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace lpt::sim {

namespace {

[[noreturn]] void Malformed(int line, const std::string& what) {
  throw std::runtime_error("VCD line " + std::to_string(line) + ": " + what);
}

}  // namespace

VcdData ParseVcd(std::istream& in) {
  VcdData result;
  std::map<std::string, std::string> names;  // identifier code -> signal name
  bool definitionsDone = false;
  std::optional<uint64_t> time;
  std::string section;  // the open $keyword, until its $end
  std::vector<std::string> sectionWords;
  int sectionLine = 0;

  auto closeSection = [&](int line) {
    if (section == "$timescale") {
      // The words are joined without spaces, so "1 ns" and "1ns" both give "1ns".
      for (const std::string& word : sectionWords) result.timescale += word;
      if (result.timescale.empty()) Malformed(line, "$timescale without a value");
    } else if (section == "$var") {
      if (definitionsDone) Malformed(line, "$var after $enddefinitions");
      if (sectionWords.size() < 4) Malformed(line, "$var needs type, size, code and name");
      if (sectionWords[1] != "1")
        Malformed(line, "only 1-bit wires are read, not " + sectionWords[1]);
      names[sectionWords[2]] = sectionWords[3];
      // Creates the entry even if no change follows, so a silent wire still appears, with an empty
      // list.
      result.changes[sectionWords[3]];
    } else if (section == "$enddefinitions") {
      definitionsDone = true;
    }
    section.clear();
    sectionWords.clear();
  };

  auto valueChange = [&](int line, const std::string& word) {
    if (!definitionsDone) Malformed(line, "value change \"" + word + "\" before $enddefinitions");
    const char value = word[0];
    if (word.size() < 2 || std::string("01xXzZ").find(value) == std::string::npos) {
      Malformed(line, "\"" + word + "\" is not a 1-bit value change");
    }
    auto found = names.find(word.substr(1));
    if (found == names.end()) Malformed(line, "unknown wire code in \"" + word + "\"");
    // x and z pass the check above but add no entry, so the last 0 or 1 stays the latest recorded
    // level. Changes before the first stamp get time 0.
    if (value == '0' || value == '1')
      result.changes[found->second].push_back({time.value_or(0), value == '1'});
  };

  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
      if (!section.empty()) {
        if (word == "$end") {
          closeSection(line);
        } else if (section == "$dumpvars" || section == "$dumpall" || section == "$dumpon" ||
                   section == "$dumpoff") {
          // Words in a dump section are level changes, so they are handled at once instead of
          // waiting for $end.
          valueChange(line, word);
        } else {
          sectionWords.push_back(word);
        }
        continue;
      }
      if (word[0] == '$') {
        if (word == "$end") Malformed(line, "$end without a section");
        section = word;
        sectionLine = line;
        continue;
      }
      if (word[0] == '#') {
        if (!definitionsDone) Malformed(line, "time stamp before $enddefinitions");
        const std::string digits = word.substr(1);
        // The limit of 19 digits keeps stoull from overflowing: 9999999999999999999 still fits in
        // 64 bits, a 20-digit number may not.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            digits.size() > 19) {
          Malformed(line, "\"" + word + "\" is not a time stamp");
        }
        const uint64_t stamp = std::stoull(digits);
        if (time && stamp < *time) Malformed(line, "time runs backwards at \"" + word + "\"");
        time = stamp;
        continue;
      }
      valueChange(line, word);
    }
  }
  // Reports the line that opened the section, as the end of the input would not show where to
  // look.
  if (!section.empty()) Malformed(sectionLine, section + " without $end");
  if (!definitionsDone) Malformed(line, "no $enddefinitions");
  return result;
}

}  // namespace lpt::sim
