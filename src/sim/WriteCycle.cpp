#include "sim/WriteCycle.h"

#include "sim/Chip.h"

namespace lpt::sim {

void WriteCycle::Start(uint64_t startNs, uint64_t durationNs, std::vector<uint32_t> bytes) {
  Defined(bytes);
  running_ = true;
  endNs_ = durationNs >= kNeverNs - startNs ? kNeverNs : startNs + durationNs;
  bytes_ = std::move(bytes);
}

bool WriteCycle::Settle(uint64_t nowNs) {
  if (!running_ || endNs_ == kNeverNs || nowNs < endNs_) return false;
  running_ = false;
  bytes_.clear();
  return true;
}

void WriteCycle::Interrupt(std::vector<uint8_t>& memory) {
  if (!running_) return;
  for (uint32_t byte : bytes_) {
    memory[byte] = kUndefinedByteMarker;
    undefined_.insert(byte);
  }
  running_ = false;
  bytes_.clear();
}

void WriteCycle::Defined(const std::vector<uint32_t>& bytes) {
  for (uint32_t byte : bytes) undefined_.erase(byte);
}

}  // namespace lpt::sim
