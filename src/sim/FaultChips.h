#pragma once
// Chips that answer nothing: a chip whose data output is stuck at one level
// while it is powered (a dead die, a short on the line). The empty socket is
// no chip at all: Socket::Insert(nullptr).
#include <string>
#include <vector>

#include "sim/Chip.h"

namespace lpt::sim {

class StuckChip : public Chip {
 public:
  explicit StuckChip(bool high) : high_(high) {}
  std::string Name() const override { return high_ ? "stuck-high" : "stuck-low"; }
  void Update(const Pins&, uint64_t) override {}
  Drive Output(uint64_t) override { return high_ ? Drive::High : Drive::Low; }
  std::vector<uint8_t>& Memory() override { return memory_; }

 private:
  bool high_;
  std::vector<uint8_t> memory_;  // none
};

}  // namespace lpt::sim
