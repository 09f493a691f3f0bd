#pragma once
// The trace as a Value Change Dump that GTKWave and sigrok open: one wire per
// chip line (CS, SCK, SI, SO, AUX, VCC), timescale 1 ns. Timing violations,
// when there are any, add a wire "violation" that is high from each one to
// the next register access, with the rule and its figures in a comment.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "sim/TimingRules.h"
#include "sim/Trace.h"

namespace lpt::sim {

void WriteVcd(const Trace& trace, std::ostream& out,
              const std::vector<TimingViolation>& violations = {});
// Writes FILE atomically; throws lpt::FileError.
void WriteVcdFile(const Trace& trace, const std::string& path,
                  const std::vector<TimingViolation>& violations = {});

// Reads a VCD back (enough of the format for our own files and for checking
// that they are well-formed): signal name -> (time, level) changes.
struct VcdData {
  std::string timescale;
  std::map<std::string, std::vector<std::pair<uint64_t, bool>>> changes;
};
// Throws std::runtime_error naming the first malformed line.
VcdData ParseVcd(std::istream& in);

}  // namespace lpt::sim
