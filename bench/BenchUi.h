#pragma once
// The person's side of a chip session in a benchmark: nobody to ask,
// nothing shown.
#include <cstdint>
#include <string>

#include "session/Progress.h"
#include "session/SessionUi.h"

namespace lpt::bench {

class QuietUi : public SessionUi {
 public:
  std::string WhyNoQuestion() override { return ""; }
  bool Confirm(const std::string&) override { return true; }
  void Note(const std::string&) override {}
  void ReportAfterwards(const std::string&, int) override {}
};

class NoProgress : public StageProgress {
 public:
  void Begin(const std::string&, uint64_t) override {}
  void Advance(uint64_t) override {}
};

}  // namespace lpt::bench
