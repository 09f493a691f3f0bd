#pragma once
// The timing violations of one chip: every one counted, the first ones kept
// with their figures (for the trace), and a summary for people.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/TimingRules.h"

namespace lpt::sim {

class TimingLog {
 public:
  // A path that is far too fast breaks a rule at every edge: keep the first
  // ones only, so a long run stays small; the counts stay exact.
  static constexpr size_t kKept = 10'000;

  void Record(const TimingViolation& violation);
  uint64_t count() const { return count_; }
  uint64_t count(TimingRule rule) const { return perRule_[Index(rule)].count; }
  bool empty() const { return count_ == 0; }
  // The first kKept violations, in time order.
  const std::vector<TimingViolation>& kept() const { return kept_; }
  // The rules broken, each once, in the order of TimingRule.
  std::vector<TimingRule> Rules() const;
  // Empty when there are none; otherwise one line for the whole and one per
  // rule broken, each beginning "sim: ", for example
  //   sim: 3 timing violations; first at 1.234567 ms: 25xx clock high 150 ns < 200 ns
  //   sim:   25xx clock high: 2 times, worst 150 ns < 200 ns
  //   sim:   25xx select hold: 1 time, worst 100 ns < 250 ns
  std::string Summary() const;
  void Clear() { *this = TimingLog(); }

 private:
  struct PerRule {
    uint64_t count = 0;
    TimingViolation worst{};  // the smallest measured figure
  };
  static size_t Index(TimingRule rule) { return static_cast<size_t>(rule); }

  uint64_t count_ = 0;
  std::vector<TimingViolation> kept_;
  std::array<PerRule, kTimingRuleCount> perRule_{};
};

}  // namespace lpt::sim
