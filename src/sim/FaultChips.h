#pragma once
// Chips that answer nothing: a chip whose data output is stuck at one level
// while it is powered (a dead die, a short on the line). The empty socket is
// no chip at all: Socket::Insert(nullptr).
#include <string>
#include <vector>

#include "chips/Wiring.h"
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

// No chip: a jumper from the socket's pin of one programmer line (the chip's
// data in, unless another is named) to its data-out pin, for the adapter
// self-test. A wire needs no supply.
class LoopbackChip : public Chip {
 public:
  explicit LoopbackChip(ProgrammerLine bridge) : bridge_(bridge) {}
  std::string Name() const override { return "loopback"; }
  void Update(const Pins& pins, uint64_t) override { pins_ = pins; }
  Drive Output(uint64_t) override {
    bool high = pins_.si;
    if (bridge_ == ProgrammerLine::Clock) high = pins_.sck;
    if (bridge_ == ProgrammerLine::Select) high = pins_.cs;
    if (bridge_ == ProgrammerLine::Aux) high = pins_.aux;
    return high ? Drive::High : Drive::Low;
  }
  bool NeedsSupply() const override { return false; }
  // Where the jumper goes: the person moves it between the guided steps.
  void Bridge(ProgrammerLine line) { bridge_ = line; }
  std::vector<uint8_t>& Memory() override { return memory_; }

 private:
  ProgrammerLine bridge_;
  Pins pins_;
  std::vector<uint8_t> memory_;  // none
};

}  // namespace lpt::sim
