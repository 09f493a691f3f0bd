#pragma once
// The trace as a Value Change Dump that GTKWave and sigrok open: one wire per
// chip line (CS, SCK, SI, SO, AUX, VCC; in a 24-series position, which the
// trace's wiring tells or wires asks for, SCL, SDA as the bus carries it
// (sim/TwoWireBus.h), WP, VCC), timescale 1 ns. Timing violations,
// when there are any, add a wire "violation" that is high from each one to
// the next register access, with the rule and its figures in a comment.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "sim/TimingRules.h"
#include "sim/Trace.h"

namespace lpt::sim {

enum class VcdWires { Serial, TwoWire };

void WriteVcd(const Trace& trace, std::ostream& out,
              const std::vector<TimingViolation>& violations = {},
              VcdWires wires = VcdWires::Serial);
// Writes FILE atomically; throws lpt::FileError.
void WriteVcdFile(const Trace& trace, const std::string& path,
                  const std::vector<TimingViolation>& violations = {},
                  VcdWires wires = VcdWires::Serial);

// The same file written as the run goes (Socket::StreamTrace), so that a
// long run's trace costs no memory. violations is the list the timing
// checker keeps, in time order, which grows as the run goes (nullptr where
// nothing is checked); each is marked among the accesses of its time. The
// file declares the violation wire only when there are violations, which is
// known at the end: the body goes to a temporary file beside path, and
// Finish() writes the header and then that body under path (atomically).
// A stream dropped without Finish() leaves path as it was.
class VcdFileStream final : public TraceSink {
 public:
  // Throws lpt::FileError where path cannot be written.
  VcdFileStream(const std::string& path, const std::vector<TimingViolation>* violations,
                VcdWires wires = VcdWires::Serial);
  ~VcdFileStream() override;
  void Start(uint8_t data, uint8_t control, const SocketWiring& wiring) override;
  // Throws lpt::FileError when the temporary file cannot take more.
  void Take(const TraceEvent& event) override;
  // Throws lpt::FileError.
  void Finish();

 private:
  struct State;

  std::string path_;
  const std::vector<TimingViolation>* violations_;
  VcdWires wires_;
  std::unique_ptr<State> state_;
  uint8_t startData_ = 0, startControl_ = 0;
  SocketWiring wiring_ = SocketWiring::Socket();
  // The accesses of the latest instant: a violation at that time may still
  // come (a write's is found after the write), and it goes before them.
  std::vector<TraceEvent> held_;
};

}  // namespace lpt::sim
