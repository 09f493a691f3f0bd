#pragma once
// What the tests on the simulated socket know of its timing checks: the
// rules the reference path is known to break (each a finding kept as it
// is, since that path does not change), and how to read the simulated
// port's summary on a tool's stderr.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/TimingRules.h"

namespace lpt::test {

struct TimingFinding {
  ChipFamily family;
  sim::TimingRule rule;
  const char* what;
};

// MwWrite's ready poll drives DI high and clocks while the chip is selected:
// the first poll clock is a start bit, which reaches the chip during its
// write cycle (the chip ignores it and stops showing ready/busy, so the poll
// then reads the pulled-up line as ready). One per MwWrite.
inline constexpr TimingFinding kMwWritePollStartBit{
    ChipFamily::Microwire93, sim::TimingRule::BusyInstruction,
    "MwWrite's ready poll clocks a start bit into the busy chip"};

// Not a finding but a fault on purpose: a chip whose cycle never ends is
// busy for every instruction after its first programming one.
inline constexpr TimingFinding kNeverReadyChipStaysBusy{
    ChipFamily::Microwire93, sim::TimingRule::BusyInstruction,
    "a never-ready chip takes no instruction after its first cycle"};

inline std::string RuleOf(const TimingFinding& finding) {
  return sim::RuleText(finding.family, finding.rule);
}

// The rules of the per-rule lines ("sim:   RULE: N times, ...") of the
// summary the simulated port prints when a chip saw violations.
inline std::vector<std::string> ViolatedRules(const std::string& stderrText) {
  static const std::string kRuleLine = "sim:   ";
  std::vector<std::string> rules;
  size_t at = 0;
  while ((at = stderrText.find(kRuleLine, at)) != std::string::npos) {
    if (at == 0 || stderrText[at - 1] == '\n') {
      const size_t begin = at + kRuleLine.size();
      rules.push_back(stderrText.substr(begin, stderrText.find(": ", begin) - begin));
    }
    at += kRuleLine.size();
  }
  return rules;
}

// True when the text holds a summary line ("sim: N timing violation...").
inline bool ReportsViolations(const std::string& stderrText) {
  return stderrText.find(" timing violation") != std::string::npos;
}

// N of the summary line "sim: N timing violations; ..."; 0 without one.
inline uint64_t ViolationCount(const std::string& stderrText) {
  static const std::string kSummary = "sim: ";
  for (size_t at = stderrText.find(kSummary); at != std::string::npos;
       at = stderrText.find(kSummary, at + 1)) {
    if (at > 0 && stderrText[at - 1] != '\n') continue;
    const size_t digits = at + kSummary.size();
    if (digits < stderrText.size() && stderrText[digits] >= '0' && stderrText[digits] <= '9') {
      return std::stoull(stderrText.substr(digits));
    }
  }
  return 0;
}

}  // namespace lpt::test
