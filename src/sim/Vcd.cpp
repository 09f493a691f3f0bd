#include "sim/Vcd.h"

#include <initializer_list>
#include <optional>
#include <ostream>
#include <sstream>

#include "sim/TwoWireBus.h"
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
constexpr Wire kScl{'l', "SCL"}, kSda{'d', "SDA"}, kWp{'w', "WP"};
constexpr Wire kViolation{'t', "violation"};
// How long the last mark stays high when no register access follows it.
constexpr uint64_t kLastMarkNs = 1000;

char Level(bool high) {
  return high ? '1' : '0';
}

// Time stamps, wire changes and the violation marks, in time order.
class VcdBody {
 public:
  VcdBody(std::ostream& out, const std::vector<TimingViolation>& violations)
      : out_(out), violations_(violations), pending_(violations.begin()) {}

  void Stamp(uint64_t ns) {
    // Several changes in one instant share one time stamp.
    if (stamped_ != ns) out_ << '#' << ns << '\n';
    stamped_ = ns;
  }
  void Change(uint64_t ns, const Wire& wire, bool level) {
    Stamp(ns);
    out_ << Level(level) << wire.id << '\n';
  }
  // Marks go in time order among the accesses: the wire rises at a violation
  // and falls at the first access after the last one in a row.
  void MarkUpTo(uint64_t ns) {
    for (; pending_ != violations_.end() && pending_->ns <= ns; ++pending_) {
      if (marked_) {
        Stamp(pending_->ns);
      } else {
        Change(pending_->ns, kViolation, true);
      }
      out_ << "$comment " << Describe(*pending_) << " $end\n";
      marked_ = true;
      markedNs_ = pending_->ns;
    }
    if (marked_ && ns > markedNs_) {
      Change(ns, kViolation, false);
      marked_ = false;
    }
  }
  void Finish() {
    if (pending_ != violations_.end()) MarkUpTo(violations_.back().ns);
    if (marked_) Change(markedNs_ + kLastMarkNs, kViolation, false);
  }

 private:
  std::ostream& out_;
  const std::vector<TimingViolation>& violations_;
  std::vector<TimingViolation>::const_iterator pending_;
  // The header's #0 already stamps changes at time 0.
  std::optional<uint64_t> stamped_ = 0;
  bool marked_ = false;
  uint64_t markedNs_ = 0;
};

void WriteHeader(std::ostream& out, std::initializer_list<Wire> wires, bool marks) {
  out << "$version lpt-eeprom simulated socket $end\n";
  out << "$timescale 1ns $end\n";
  out << "$scope module socket $end\n";
  for (const Wire& wire : wires) out << "$var wire 1 " << wire.id << ' ' << wire.name << " $end\n";
  if (marks) out << "$var wire 1 " << kViolation.id << ' ' << kViolation.name << " $end\n";
  out << "$upscope $end\n$enddefinitions $end\n";
}

void WriteSerialVcd(const Trace& trace, std::ostream& out,
                    const std::vector<TimingViolation>& violations) {
  const bool marks = !violations.empty();
  WriteHeader(out, {kCs, kSck, kSi, kSo, kAux, kVcc}, marks);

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

  VcdBody body(out, violations);
  std::optional<bool> so;
  for (const TraceEvent& event : trace.events) {
    body.MarkUpTo(event.ns);
    if (!event.write) {
      if (event.offset != kStatusOffset) continue;
      const bool level = SoLevelFrom(event.value);
      if (so != level) body.Change(event.ns, kSo, level);
      so = level;
      continue;
    }
    if (event.offset == kDataOffset) data = event.value;
    if (event.offset == kControlOffset) control = event.value;
    const Pins next = PinsFrom(data, control);
    if (next.vcc != pins.vcc) body.Change(event.ns, kVcc, next.vcc);
    if (next.cs != pins.cs) body.Change(event.ns, kCs, next.cs);
    if (next.sck != pins.sck) body.Change(event.ns, kSck, next.sck);
    if (next.si != pins.si) body.Change(event.ns, kSi, next.si);
    if (next.aux != pins.aux) body.Change(event.ns, kAux, next.aux);
    pins = next;
  }
  body.Finish();
}

// SCL and SDA by those names, so that an I2C decoder takes them as they are.
void WriteTwoWireVcd(const Trace& trace, std::ostream& out,
                     const std::vector<TimingViolation>& violations) {
  const bool marks = !violations.empty();
  WriteHeader(out, {kScl, kSda, kWp, kVcc}, marks);
  const std::vector<BusLevels> levels = TwoWireLevels(trace);
  BusLevels was = levels.front();
  out << "#0\n$dumpvars\n"
      << Level(was.scl) << kScl.id << '\n'
      << Level(was.sda) << kSda.id << '\n'
      << Level(was.wp) << kWp.id << '\n'
      << Level(was.vcc) << kVcc.id << '\n';
  if (marks) out << Level(false) << kViolation.id << '\n';
  out << "$end\n";

  VcdBody body(out, violations);
  for (size_t i = 0; i < trace.events.size(); ++i) {
    const uint64_t ns = trace.events[i].ns;
    body.MarkUpTo(ns);
    const BusLevels& now = levels[i + 1];
    if (now.vcc != was.vcc) body.Change(ns, kVcc, now.vcc);
    if (now.scl != was.scl) body.Change(ns, kScl, now.scl);
    if (now.sda != was.sda) body.Change(ns, kSda, now.sda);
    if (now.wp != was.wp) body.Change(ns, kWp, now.wp);
    was = now;
  }
  body.Finish();
}

}  // namespace

void WriteVcd(const Trace& trace, std::ostream& out, const std::vector<TimingViolation>& violations,
              VcdWires wires) {
  if (wires == VcdWires::TwoWire) {
    WriteTwoWireVcd(trace, out, violations);
  } else {
    WriteSerialVcd(trace, out, violations);
  }
}

void WriteVcdFile(const Trace& trace, const std::string& path,
                  const std::vector<TimingViolation>& violations, VcdWires wires) {
  std::ostringstream text;
  WriteVcd(trace, text, violations, wires);
  const std::string bytes = text.str();
  WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace lpt::sim
