/*
 * Tallies each violation in total and per rule, then words the result. Record updates the total,
 * the capped list and the rule's entry together, and Summary draws on all three.
 */
#include "sim/TimingLog.h"

namespace lpt::sim {

void TimingLog::Record(const TimingViolation& violation) {
  ++count_;
  if (kept_.size() < kKept) kept_.push_back(violation);
  PerRule& rule = perRule_[Index(violation.rule)];
  // A rule's first violation is taken whatever its figure, because no measurement is below an
  // unused entry's 0; on a tie the earlier one stays.
  if (rule.count == 0 || violation.measuredNs < rule.worst.measuredNs) rule.worst = violation;
  ++rule.count;
}

std::vector<TimingRule> TimingLog::Rules() const {
  std::vector<TimingRule> rules;
  for (size_t i = 0; i < perRule_.size(); ++i) {
    if (perRule_[i].count > 0) rules.push_back(static_cast<TimingRule>(i));
  }
  return rules;
}

std::string TimingLog::Summary() const {
  if (count_ == 0) return "";
  // Never empty here: a count above 0 means the first violation was kept.
  const TimingViolation& first = kept_.front();
  std::string text = "sim: " + std::to_string(count_) + " timing violation" +
                     (count_ == 1 ? "" : "s") + "; first at " + FormatTime(first.ns) + ": " +
                     Describe(first) + "\n";
  for (TimingRule rule : Rules()) {
    const PerRule& entry = perRule_[Index(rule)];
    const std::string name = RuleText(entry.worst.family, rule);
    // The worst case's own description, less the rule name it starts with.
    const std::string figures = Describe(entry.worst).substr(name.size() + 1);
    text += "sim:   " + name + ": " + std::to_string(entry.count) +
            (entry.count == 1 ? " time" : " times") + ", worst " + figures + "\n";
  }
  return text;
}

}  // namespace lpt::sim
