#include "sim/Contact.h"

namespace lpt::sim {

namespace {

// splitmix64: small, fast and the same on every platform and compiler,
// which the standard distributions are not.
uint64_t NextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

Contact::Contact(const ContactFaults& faults)
    : faults_(faults), random_(faults.seed), settleNs_(faults.settleNs) {}

bool Contact::Chance(uint32_t ppb) {
  return ppb != 0 && NextRandom(random_) % kPartsPerBillion < ppb;
}

bool Contact::Sample(bool high, bool driven, uint64_t nowNs) {
  if (high != level_) {
    // The change came with the last input change since the previous sample;
    // with none, the chip moved it on its own after that sample.
    const uint64_t changedNs = lastInputNs_ > lastSampleNs_ ? lastInputNs_ : lastSampleNs_;
    before_ = LineAt(changedNs);
    level_ = high;
    changeNs_ = changedNs;
    // Drawn only with a spread, so that the flips and openings of a seed
    // stay where they were without one.
    settleNs_ =
        faults_.settleNs +
        (faults_.settleSpreadNs != 0 ? NextRandom(random_) % (faults_.settleSpreadNs + 1) : 0);
  }
  lastSampleNs_ = nowNs;
  bool seen = LineAt(nowNs);
  if (!driven) return seen;
  // Both draws every time, so that one fault's rate leaves the other's
  // samples where they were.
  const bool opens = Chance(faults_.openPpb);
  const bool flips = Chance(faults_.flipPpb);
  if (openLeft_ == 0 && opens) openLeft_ = faults_.openSamples;
  if (openLeft_ > 0) {
    --openLeft_;
    return true;  // floating: the pull-up
  }
  return flips ? !seen : seen;
}

}  // namespace lpt::sim
