#pragma once
// The contact between the chip's data-out pin and the socket, as a worn
// socket, long leads or a test clip make it. It sits on the sample path of
// the socket's status register, after the chip model and before the port
// sees the level, so it knows nothing of the program driving the lines:
// - random flips: each sample of a driven data-out reads inverted with a
//   given probability;
// - openings: now and then the contact opens for a number of samples, and
//   the line floats up to the port's pull-up (reads 1);
// - late settling: a change on the line reaches the port only settle-ns
//   after the chip made it, so a sample taken sooner still shows the level
//   before; with a spread, each change takes settle-ns and up to
//   settle-spread-ns more, drawn afresh (a marginal line: a fast clock reads
//   some bits early and others not, so passes disagree).
// The random faults draw from their own generator, seeded, so that a run
// with the same seed sees the same flips at the same samples.
#include <cstdint>

namespace lpt::sim {

// One in a billion: the unit of the probabilities.
inline constexpr uint32_t kPartsPerBillion = 1'000'000'000;

struct ContactFaults {
  uint32_t flipPpb = 0;         // chance per driven sample that it reads inverted
  uint32_t openPpb = 0;         // chance per driven sample that the contact opens
  uint32_t openSamples = 16;    // samples an opening lasts
  uint64_t settleNs = 0;        // how late a change on data-out reaches the port
  uint64_t settleSpreadNs = 0;  // and up to this much later, for each change
  uint64_t seed = 1;            // of the flips and openings

  bool any() const { return flipPpb != 0 || openPpb != 0 || settleNs != 0 || settleSpreadNs != 0; }
};

class Contact {
 public:
  explicit Contact(const ContactFaults& faults);

  // Any pin the chip sees changed: the chip moves its output only on such a
  // change (or, without one, as time passes: a write cycle ends).
  void InputsChanged(uint64_t nowNs) { lastInputNs_ = nowNs; }
  // The level the port reads. high: what the pin carries now (a floating
  // output is pulled up); driven: the chip drives it (flips and openings
  // act only then: a floating line reads the pull-up either way).
  bool Sample(bool high, bool driven, uint64_t nowNs);

 private:
  bool Chance(uint32_t ppb);
  // The level the line carries at nowNs, as far as the samples tell.
  bool LineAt(uint64_t nowNs) const { return nowNs >= changeNs_ + settleNs_ ? level_ : before_; }

  ContactFaults faults_;
  uint64_t random_;
  uint32_t openLeft_ = 0;
  // Late settling: the level the chip drives, since when, and what the
  // line showed before that change reached the port.
  bool level_ = true, before_ = true;
  uint64_t changeNs_ = 0;
  uint64_t settleNs_;  // the latest change's
  uint64_t lastInputNs_ = 0, lastSampleNs_ = 0;
};

}  // namespace lpt::sim
