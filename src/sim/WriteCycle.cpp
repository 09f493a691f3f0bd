/*
 * Tracks one programming cycle at a time against the times its caller passes in. Admit looks only
 * at the running flag, so Settle must see the current time first, or a finished cycle still
 * refuses instructions. Interrupt leaves the bytes in progress undefined until a later Start or
 * Defined covers them.
 */
#include "sim/WriteCycle.h"

namespace lpt::sim {

namespace {

uint64_t EndOf(uint64_t startNs, uint64_t durationNs) {
  // Saturates instead of wrapping: start 5 with duration kNeverNs gives kNeverNs, not 4.
  return durationNs >= kNeverNs - startNs ? kNeverNs : startNs + durationNs;
}

}  // namespace

void WriteCycle::Start(uint64_t startNs, uint64_t durationNs, uint64_t maxNs,
                       std::vector<uint32_t> bytes) {
  Defined(bytes);
  running_ = true;
  endNs_ = EndOf(startNs, durationNs);
  assumedEndNs_ = EndOf(startNs, maxNs);
  readyShown_ = false;
  log_.startNs = startNs;
  log_.maxNs = maxNs;
  bytes_ = std::move(bytes);
}

bool WriteCycle::Settle(uint64_t nowNs) {
  if (!running_ || endNs_ == kNeverNs || nowNs < endNs_) return false;
  running_ = false;
  bytes_.clear();
  return true;
}

bool WriteCycle::Admit(uint64_t nowNs) {
  if (running_) {
    ++log_.refused;
    return false;
  }
  // With an end at 3 ms and a maximum of 5 ms, an instruction at 4 ms counts as early unless ready
  // was shown.
  if (!readyShown_ && nowNs < assumedEndNs_) ++log_.early;
  // One count per cycle: after this instruction the host has moved on.
  readyShown_ = true;
  return true;
}

void WriteCycle::Interrupt(std::vector<uint8_t>& memory) {
  if (!running_) return;
  for (uint32_t byte : bytes_) {
    memory[byte] = kUndefinedByteMarker;
    undefined_.insert(byte);
  }
  running_ = false;
  readyShown_ = true;  // a new power-up owes nothing to the lost cycle
  bytes_.clear();
}

void WriteCycle::Defined(const std::vector<uint32_t>& bytes) {
  for (uint32_t byte : bytes) undefined_.erase(byte);
}

}  // namespace lpt::sim
