#include "sim/Vcd.h"

#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "sim/Wiring.h"
#include "support/BinaryFile.h"

namespace lpt::sim {

namespace {

struct Wire {
  char id;
  const char* name;
};
constexpr Wire kCs{'c', "CS"}, kSck{'k', "SCK"}, kSi{'i', "SI"}, kSo{'o', "SO"}, kAux{'a', "AUX"},
    kVcc{'v', "VCC"};
constexpr Wire kWires[] = {kCs, kSck, kSi, kSo, kAux, kVcc};
constexpr Wire kViolation{'t', "violation"};
// How long the last mark stays high when no register access follows it.
constexpr uint64_t kLastMarkNs = 1000;

char Level(bool high) {
  return high ? '1' : '0';
}

[[noreturn]] void Malformed(int line, const std::string& what) {
  throw std::runtime_error("VCD line " + std::to_string(line) + ": " + what);
}

}  // namespace

void WriteVcd(const Trace& trace, std::ostream& out,
              const std::vector<TimingViolation>& violations) {
  const bool marks = !violations.empty();
  out << "$version lpt-eeprom simulated socket $end\n";
  out << "$timescale 1ns $end\n";
  out << "$scope module socket $end\n";
  for (const Wire& wire : kWires) out << "$var wire 1 " << wire.id << ' ' << wire.name << " $end\n";
  if (marks) out << "$var wire 1 " << kViolation.id << ' ' << kViolation.name << " $end\n";
  out << "$upscope $end\n$enddefinitions $end\n";

  uint8_t data = trace.startData, control = trace.startControl;
  Pins pins = PinsFrom(data, control);
  // SO is what the status reads saw: unknown until the first one.
  out << "#0\n$dumpvars\n"
      << Level(pins.cs) << kCs.id << '\n'
      << Level(pins.sck) << kSck.id << '\n'
      << Level(pins.si) << kSi.id << '\n'
      << 'x' << kSo.id << '\n'
      << Level(pins.aux) << kAux.id << '\n'
      << Level(pins.vcc) << kVcc.id << '\n';
  if (marks) out << Level(false) << kViolation.id << '\n';
  out << "$end\n";

  std::optional<bool> so;
  // The header's #0 already stamps changes at time 0.
  std::optional<uint64_t> stamped = 0;
  auto stamp = [&](uint64_t ns) {
    // Several changes in one instant share one time stamp.
    if (stamped != ns) out << '#' << ns << '\n';
    stamped = ns;
  };
  auto change = [&](uint64_t ns, const Wire& wire, bool level) {
    stamp(ns);
    out << Level(level) << wire.id << '\n';
  };
  // Marks go in time order among the accesses: the wire rises at a violation
  // and falls at the first access after the last one in a row.
  auto pending = violations.begin();
  bool marked = false;
  uint64_t markedNs = 0;
  auto markUpTo = [&](uint64_t ns) {
    for (; pending != violations.end() && pending->ns <= ns; ++pending) {
      if (marked) {
        stamp(pending->ns);
      } else {
        change(pending->ns, kViolation, true);
      }
      out << "$comment " << Describe(*pending) << " $end\n";
      marked = true;
      markedNs = pending->ns;
    }
    if (marked && ns > markedNs) {
      change(ns, kViolation, false);
      marked = false;
    }
  };
  for (const TraceEvent& event : trace.events) {
    markUpTo(event.ns);
    if (!event.write) {
      if (event.offset != kStatusOffset) continue;
      const bool level = SoLevelFrom(event.value);
      if (so != level) change(event.ns, kSo, level);
      so = level;
      continue;
    }
    if (event.offset == kDataOffset) data = event.value;
    if (event.offset == kControlOffset) control = event.value;
    const Pins next = PinsFrom(data, control);
    if (next.vcc != pins.vcc) change(event.ns, kVcc, next.vcc);
    if (next.cs != pins.cs) change(event.ns, kCs, next.cs);
    if (next.sck != pins.sck) change(event.ns, kSck, next.sck);
    if (next.si != pins.si) change(event.ns, kSi, next.si);
    if (next.aux != pins.aux) change(event.ns, kAux, next.aux);
    pins = next;
  }
  if (pending != violations.end()) markUpTo(violations.back().ns);
  if (marked) change(markedNs + kLastMarkNs, kViolation, false);
}

void WriteVcdFile(const Trace& trace, const std::string& path,
                  const std::vector<TimingViolation>& violations) {
  std::ostringstream text;
  WriteVcd(trace, text, violations);
  const std::string bytes = text.str();
  WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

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
      for (const std::string& word : sectionWords) result.timescale += word;
      if (result.timescale.empty()) Malformed(line, "$timescale without a value");
    } else if (section == "$var") {
      if (definitionsDone) Malformed(line, "$var after $enddefinitions");
      if (sectionWords.size() < 4) Malformed(line, "$var needs type, size, code and name");
      if (sectionWords[1] != "1")
        Malformed(line, "only 1-bit wires are read, not " + sectionWords[1]);
      names[sectionWords[2]] = sectionWords[3];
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
  if (!section.empty()) Malformed(sectionLine, section + " without $end");
  if (!definitionsDone) Malformed(line, "no $enddefinitions");
  return result;
}

}  // namespace lpt::sim
