#pragma once
// A chip's self-timed programming cycle: when it ends and which bytes it is
// rewriting, so that a power loss in the middle can leave exactly those bytes
// undefined.
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace lpt::sim {

inline constexpr uint64_t kNsPerMs = 1'000'000;
inline constexpr uint64_t kNeverNs = std::numeric_limits<uint64_t>::max();

class WriteCycle {
 public:
  // The memory has already been given its new contents; the bytes listed stay
  // at risk until endNs (kNeverNs: a cycle that never ends).
  void Start(uint64_t startNs, uint64_t durationNs, std::vector<uint32_t> bytes);
  // Ends the cycle once its time has passed; true when that happened in this call.
  bool Settle(uint64_t nowNs);
  bool running() const { return running_; }
  // The supply failed: the bytes being rewritten are left undefined.
  void Interrupt(std::vector<uint8_t>& memory);
  // A later cycle gave these bytes a defined value again.
  void Defined(const std::vector<uint32_t>& bytes);
  std::vector<uint32_t> undefined() const { return {undefined_.begin(), undefined_.end()}; }

 private:
  bool running_ = false;
  uint64_t endNs_ = 0;
  std::vector<uint32_t> bytes_;
  std::set<uint32_t> undefined_;
};

}  // namespace lpt::sim
