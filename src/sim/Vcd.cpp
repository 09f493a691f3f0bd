#include "sim/Vcd.h"

#include <array>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <streambuf>

#include "sim/TwoWireBus.h"
#include "sim/Wiring.h"
#include "support/BinaryFile.h"
#include "support/RunErrors.h"

namespace lpt::sim {

namespace {

struct Wire {
  char id;
  const char* name;
};
constexpr Wire kCs{'c', "CS"}, kSck{'k', "SCK"}, kSi{'i', "SI"}, kSo{'o', "SO"}, kAux{'a', "AUX"},
    kVcc{'v', "VCC"};
constexpr Wire kWires[] = {kCs, kSck, kSi, kSo, kAux, kVcc};
constexpr Wire kScl{'l', "SCL"}, kSda{'d', "SDA"}, kWp{'w', "WP"};
constexpr Wire kTwoWires[] = {kScl, kSda, kWp, kVcc};
constexpr Wire kViolation{'t', "violation"};
// How long the last mark stays high when no register access follows it.
constexpr uint64_t kLastMarkNs = 1000;

char Level(bool high) {
  return high ? '1' : '0';
}

// The declarations and the levels at time 0.
void WriteHeader(std::ostream& out, const SocketWiring& wiring, uint8_t data, uint8_t control,
                 bool marks, VcdWires wires) {
  out << "$version lpt-eeprom simulated socket $end\n";
  out << "$timescale 1ns $end\n";
  out << "$scope module socket $end\n";
  const bool twoWire = wires == VcdWires::TwoWire || wiring.twoWire;
  for (const Wire& wire :
       twoWire ? std::span<const Wire>(kTwoWires) : std::span<const Wire>(kWires)) {
    out << "$var wire 1 " << wire.id << ' ' << wire.name << " $end\n";
  }
  if (marks) out << "$var wire 1 " << kViolation.id << ' ' << kViolation.name << " $end\n";
  out << "$upscope $end\n$enddefinitions $end\n";

  const Pins pins = PinsFrom(wiring, data, control);
  if (twoWire) {
    // SDA as the host leaves it: the chip pulls nothing before the first access.
    out << "#0\n$dumpvars\n"
        << Level(pins.sck) << kScl.id << '\n'
        << Level(pins.si) << kSda.id << '\n'
        << Level(pins.aux) << kWp.id << '\n'
        << Level(pins.vcc) << kVcc.id << '\n';
    if (marks) out << Level(false) << kViolation.id << '\n';
    out << "$end\n";
    return;
  }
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
}

// Writes a file through AtomicFileWriter in large pieces.
class WriterBuffer final : public std::streambuf {
 public:
  explicit WriterBuffer(AtomicFileWriter& file) : file_(file) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  int sync() override {
    file_.Write(reinterpret_cast<const uint8_t*>(pbase()), static_cast<size_t>(pptr() - pbase()));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return 0;
  }
  int_type overflow(int_type c) override {
    sync();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

 private:
  AtomicFileWriter& file_;
  std::array<char, 64 * 1024> buffer_;
};

// Everything after the header: the changes of the wires in time order, each
// register access as it comes. Every violation up to an access's time must
// be in the list when the access arrives.
class VcdBody {
 public:
  VcdBody(std::ostream& out, const std::vector<TimingViolation>& violations,
          const SocketWiring& wiring, uint8_t data, uint8_t control, VcdWires wires)
      : out_(out),
        violations_(violations),
        wiring_(wiring),
        data_(data),
        control_(control),
        pins_(PinsFrom(wiring, data, control)) {
    // A trace of a 24-series position is always written as the bus.
    if (wires == VcdWires::TwoWire || wiring.twoWire) {
      walk_.emplace(wiring, data, control, [this](const TraceEvent& event, const BusLevels& after) {
        TwoWireEvent(event, after);
      });
      bus_ = walk_->start();
    }
  }

  void Event(const TraceEvent& event) {
    // The two-wire walk hands each access on once SDA's level is known.
    if (walk_) return walk_->Take(event);
    MarkUpTo(event.ns);
    if (!event.write) {
      if (event.offset != kStatusOffset) return;
      const bool level = SoLevelFrom(wiring_, event.value);
      if (so_ != level) Change(event.ns, kSo, level);
      so_ = level;
      return;
    }
    if (event.offset == kDataOffset) data_ = event.value;
    if (event.offset == kControlOffset) control_ = event.value;
    const Pins next = PinsFrom(wiring_, data_, control_);
    if (next.vcc != pins_.vcc) Change(event.ns, kVcc, next.vcc);
    if (next.cs != pins_.cs) Change(event.ns, kCs, next.cs);
    if (next.sck != pins_.sck) Change(event.ns, kSck, next.sck);
    if (next.si != pins_.si) Change(event.ns, kSi, next.si);
    if (next.aux != pins_.aux) Change(event.ns, kAux, next.aux);
    pins_ = next;
  }

  // After the last access: the violations that followed it, and the last
  // mark's fall.
  void End() {
    if (walk_) walk_->Flush();
    if (pending_ < violations_.size()) MarkUpTo(violations_.back().ns);
    if (marked_) Change(markedNs_ + kLastMarkNs, kViolation, false);
  }

 private:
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
    for (; pending_ < violations_.size() && violations_[pending_].ns <= ns; ++pending_) {
      const TimingViolation& violation = violations_[pending_];
      if (marked_) {
        Stamp(violation.ns);
      } else {
        Change(violation.ns, kViolation, true);
      }
      out_ << "$comment " << Describe(violation) << " $end\n";
      marked_ = true;
      markedNs_ = violation.ns;
    }
    if (marked_ && ns > markedNs_) {
      Change(ns, kViolation, false);
      marked_ = false;
    }
  }

  void TwoWireEvent(const TraceEvent& event, const BusLevels& now) {
    MarkUpTo(event.ns);
    if (now.vcc != bus_.vcc) Change(event.ns, kVcc, now.vcc);
    if (now.scl != bus_.scl) Change(event.ns, kScl, now.scl);
    if (now.sda != bus_.sda) Change(event.ns, kSda, now.sda);
    if (now.wp != bus_.wp) Change(event.ns, kWp, now.wp);
    bus_ = now;
  }

  std::ostream& out_;
  const std::vector<TimingViolation>& violations_;
  std::optional<TwoWireWalk> walk_;
  BusLevels bus_;
  size_t pending_ = 0;  // the first violation not yet marked
  SocketWiring wiring_;
  uint8_t data_, control_;
  Pins pins_;
  std::optional<bool> so_;
  // The header's #0 already stamps changes at time 0.
  std::optional<uint64_t> stamped_ = 0;
  bool marked_ = false;
  uint64_t markedNs_ = 0;
};

const std::vector<TimingViolation> kNoViolations;

}  // namespace

void WriteVcd(const Trace& trace, std::ostream& out, const std::vector<TimingViolation>& violations,
              VcdWires wires) {
  WriteHeader(out, trace.wiring, trace.startData, trace.startControl, !violations.empty(), wires);
  VcdBody body(out, violations, trace.wiring, trace.startData, trace.startControl, wires);
  for (const TraceEvent& event : trace.events) body.Event(event);
  body.End();
}

void WriteVcdFile(const Trace& trace, const std::string& path,
                  const std::vector<TimingViolation>& violations, VcdWires wires) {
  std::ostringstream text;
  WriteVcd(trace, text, violations, wires);
  const std::string bytes = text.str();
  WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The body on its way to the temporary file beside the target.
struct VcdFileStream::State {
  State(const std::string& path, const std::vector<TimingViolation>& violations,
        const SocketWiring& wiring, uint8_t data, uint8_t control, VcdWires wires)
      : file(path),
        buffer(file),
        out(&buffer),
        body(out, violations, wiring, data, control, wires) {
    // The file's own error (a full disk) reaches the caller as it is.
    out.exceptions(std::ios::badbit);
  }
  AtomicFileWriter file;
  WriterBuffer buffer;
  std::ostream out;
  VcdBody body;
};

VcdFileStream::VcdFileStream(const std::string& path,
                             const std::vector<TimingViolation>* violations, VcdWires wires)
    : path_(path), violations_(violations ? violations : &kNoViolations), wires_(wires) {
  // Refused now rather than after a long run.
  CheckWritableTarget(path);
}

VcdFileStream::~VcdFileStream() = default;

void VcdFileStream::Start(uint8_t data, uint8_t control, const SocketWiring& wiring) {
  startData_ = data;
  startControl_ = control;
  wiring_ = wiring;
  held_.clear();
  state_ = std::make_unique<State>(path_, *violations_, wiring, data, control, wires_);
}

void VcdFileStream::Take(const TraceEvent& event) {
  if (!state_) Start(0, 0, wiring_);
  if (!held_.empty() && event.ns > held_.back().ns) {
    // Every violation up to the held accesses' time is known by now.
    for (const TraceEvent& held : held_) state_->body.Event(held);
    held_.clear();
  }
  held_.push_back(event);
}

void VcdFileStream::Finish() {
  if (!state_) Start(startData_, startControl_, wiring_);
  for (const TraceEvent& held : held_) state_->body.Event(held);
  held_.clear();
  state_->body.End();
  state_->out.flush();
  std::ostringstream header;
  WriteHeader(header, wiring_, startData_, startControl_, !violations_->empty(), wires_);
  const std::string head = header.str();
  AtomicFileWriter file(path_);
  file.Write(reinterpret_cast<const uint8_t*>(head.data()), head.size());
  state_->file.ReadBack([&](const uint8_t* data, size_t size) { file.Write(data, size); });
  file.Commit();
  state_.reset();
}

}  // namespace lpt::sim
