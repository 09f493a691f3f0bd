#pragma once
// Reads a Value Change Dump back into per-wire level changes: enough of the
// format for the files WriteVcd makes and for checking that they are
// well-formed. Part of the trace library, not of the core.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lpt::sim {

// Signal name -> (time, level) changes.
struct VcdData {
  std::string timescale;
  std::map<std::string, std::vector<std::pair<uint64_t, bool>>> changes;
};
// Throws std::runtime_error naming the first malformed line.
VcdData ParseVcd(std::istream& in);

}  // namespace lpt::sim
