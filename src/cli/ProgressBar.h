#pragma once
// A progress bar on stderr: bytes done, rate and time left. It appears only
// on a terminal and only once a job has run for half a second, so quick jobs
// and redirected output stay clean.
#include <chrono>
#include <cstdint>
#include <string>

#include "session/Progress.h"

namespace lpt::cli {

class ProgressBar : public StageProgress {
 public:
  // Not shown at all when enabled is false (-q, or stderr is no terminal).
  ProgressBar(std::string label, uint64_t totalBytes, bool enabled);
  ~ProgressBar() override;
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Advance(uint64_t bytes) override;
  // Clears the bar's line; the caller prints its own summary after it.
  void Finish();
  // A new stage on the same bar (write, then verify).
  void Begin(const std::string& label, uint64_t totalBytes) override;

 private:
  using Clock = std::chrono::steady_clock;
  void Draw(Clock::time_point now);

  std::string label_;
  uint64_t total_;
  uint64_t done_ = 0;
  bool enabled_;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point lastDraw_;
};

// "1.2 s", "0:42": for summaries and the bar.
std::string SecondsText(double seconds);

}  // namespace lpt::cli
