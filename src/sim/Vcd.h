#pragma once
// The trace as a Value Change Dump that GTKWave and sigrok open: one wire per
// chip line (CS, SCK, SI, SO, AUX, VCC; in the socket's 24-series position
// SCL, SDA as the bus carries it (sim/TwoWireBus.h), WP, VCC), timescale 1 ns. Timing violations,
// when there are any, add a wire "violation" that is high from each one to
// the next register access, with the rule and its figures in a comment.
#include <cstdint>
#include <iosfwd>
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

}  // namespace lpt::sim
