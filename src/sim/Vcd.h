#pragma once
// The trace as a Value Change Dump that GTKWave and sigrok open: one wire per
// chip line (CS, SCK, SI, SO, AUX, VCC), timescale 1 ns. Timing violations,
// when there are any, add a wire "violation" that is high from each one to
// the next register access, with the rule and its figures in a comment.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "sim/TimingRules.h"
#include "sim/Trace.h"

namespace lpt::sim {

void WriteVcd(const Trace& trace, std::ostream& out,
              const std::vector<TimingViolation>& violations = {});
// Writes FILE atomically; throws lpt::FileError.
void WriteVcdFile(const Trace& trace, const std::string& path,
                  const std::vector<TimingViolation>& violations = {});

}  // namespace lpt::sim
