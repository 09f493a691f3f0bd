#pragma once
// The trace as a Value Change Dump that GTKWave and sigrok open: one wire per
// chip line (CS, SCK, SI, SO, AUX, VCC), timescale 1 ns.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "sim/Trace.h"

namespace lpt::sim {

void WriteVcd(const Trace& trace, std::ostream& out);
// Writes FILE atomically; throws lpt::FileError.
void WriteVcdFile(const Trace& trace, const std::string& path);

}  // namespace lpt::sim
