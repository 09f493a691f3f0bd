#pragma once
// A chip's self-timed programming cycle: when it ends and which bytes it is
// rewriting, so that a power loss in the middle can leave exactly those bytes
// undefined. It also keeps the account a timing check reads: instructions
// that reached the chip while the cycle ran, or after it ended but before the
// datasheet maximum with no ready status shown to the host.
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "sim/Chip.h"

namespace lpt::sim {

inline constexpr uint64_t kNsPerUs = 1'000;
inline constexpr uint64_t kNsPerMs = 1'000'000;
inline constexpr uint64_t kNeverNs = std::numeric_limits<uint64_t>::max();

class WriteCycle {
 public:
  // The memory has already been given its new contents; the bytes listed stay
  // at risk until startNs + durationNs (kNeverNs: a cycle that never ends).
  // maxNs is the datasheet maximum: the time a program may assume the cycle
  // takes when it does not ask the chip.
  void Start(uint64_t startNs, uint64_t durationNs, uint64_t maxNs, std::vector<uint32_t> bytes);
  // Ends the cycle once its time has passed; true when that happened in this call.
  bool Settle(uint64_t nowNs);
  bool running() const { return running_; }
  // An instruction reached the chip: false when the running cycle refuses it.
  // One taken before the maximum without a ready status shown is counted.
  bool Admit(uint64_t nowNs);
  // The host was just shown the ready state (status bit, ready/busy on DO).
  void ShowedReady() { readyShown_ = true; }
  const CycleLog& log() const { return log_; }
  // The supply failed: the bytes being rewritten are left undefined.
  void Interrupt(std::vector<uint8_t>& memory);
  // A later cycle gave these bytes a defined value again.
  void Defined(const std::vector<uint32_t>& bytes);
  std::vector<uint32_t> undefined() const { return {undefined_.begin(), undefined_.end()}; }

 private:
  bool running_ = false;
  uint64_t endNs_ = 0;
  uint64_t assumedEndNs_ = 0;  // start + datasheet maximum
  bool readyShown_ = true;     // nothing to wait for before the first cycle
  std::vector<uint32_t> bytes_;
  std::set<uint32_t> undefined_;
  CycleLog log_;
};

}  // namespace lpt::sim
