#pragma once
// A chip model with its datasheet timing checked: it sees every pin change
// and every sample of the chip's output on its way to the model, in virtual
// (or real) time, and records each rule the host breaks. The model itself
// behaves as before; only the write-cycle account comes from it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/Chip.h"
#include "sim/TimingLog.h"
#include "sim/TimingRules.h"

namespace lpt::sim {

class TimingCheckedChip : public Chip {
 public:
  TimingCheckedChip(std::unique_ptr<Chip> chip, const TimingLimits& limits);

  std::string Name() const override { return chip_->Name(); }
  void Update(const Pins& pins, uint64_t nowNs) override;
  // A sample: the host reads the status register.
  Drive Output(uint64_t nowNs) override;
  std::vector<uint8_t>& Memory() override { return chip_->Memory(); }
  std::vector<uint32_t> UndefinedBytes() const override { return chip_->UndefinedBytes(); }
  const CycleLog* Cycles() const override { return chip_->Cycles(); }

  Chip& model() { return *chip_; }
  const TimingLimits& limits() const { return limits_; }
  TimingLog& log() { return log_; }

 private:
  static constexpr uint64_t kNone = UINT64_MAX;  // no such event since power-up

  void PowerOn(const Pins& pins, uint64_t nowNs);
  void CheckLines(const Pins& before, const Pins& pins, uint64_t nowNs);
  void CheckCycles(uint64_t nowNs);
  // The two-wire bus: no select, frames made by SDA moving while SCL is high.
  void CheckBus(const Pins& before, const Pins& pins, bool sdaBefore, bool sdaNow, uint64_t nowNs);
  bool ChipPullsSda(uint64_t nowNs) { return chip_->Output(nowNs) == Drive::Low; }
  // Records rule when the time since sinceNs is below limitNs.
  void AtLeast(TimingRule rule, uint64_t nowNs, uint64_t sinceNs, uint64_t limitNs);
  bool Selected(const Pins& pins) const { return pins.cs == selectActiveHigh_; }

  std::unique_ptr<Chip> chip_;
  TimingLimits limits_;
  bool twoWire_;            // 24xx: SCL and an open-drain SDA
  bool selectActiveHigh_;   // 93xx: CS high selects; 25xx: low
  bool outputMovesOnRise_;  // 93xx: DO changes after SK rises; 25xx: SO after SCK falls
  TimingLog log_;
  Pins last_;

  // Times of the last events while powered (kNone: none since power-up).
  uint64_t supplyOnNs_ = kNone;
  uint64_t riseNs_ = kNone, fallNs_ = kNone, siNs_ = kNone;
  uint64_t selectedNs_ = kNone, deselectedNs_ = kNone;
  uint64_t frameEdgeNs_ = kNone;  // last clock edge since select became active
  uint64_t frameRiseNs_ = kNone;  // last rising edge since select became active
  uint64_t movedNs_ = kNone;      // last edge that moves the output, in this selection
  bool instructionSeen_ = false;  // a clock edge while selected since power-up
  // 24xx: the last START and STOP, and the fall at which the chip's pull last changed.
  uint64_t startNs_ = kNone, stopNs_ = kNone, chipMovedNs_ = kNone;
  const CycleLog* modelCycles_;       // the model's own account (nullptr: no cycles)
  uint64_t refused_ = 0, early_ = 0;  // its counts as last seen
};

// The log of a timing-checked chip; nullptr for any other chip (or none).
TimingLog* TimingLogOf(Chip* chip);

}  // namespace lpt::sim
