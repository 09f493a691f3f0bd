#include "sim/Vcd.h"

#include <optional>
#include <ostream>
#include <sstream>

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
  Pins pins = PinsFrom(trace.wiring, data, control);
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
      const bool level = SoLevelFrom(trace.wiring, event.value);
      if (so != level) change(event.ns, kSo, level);
      so = level;
      continue;
    }
    if (event.offset == kDataOffset) data = event.value;
    if (event.offset == kControlOffset) control = event.value;
    const Pins next = PinsFrom(trace.wiring, data, control);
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

}  // namespace lpt::sim
