/*
 * Draws a progress bar on stderr by rewriting one line, with the rate and the time left. Begin
 * starts a job, Advance counts bytes and redraws when due, and Finish erases the line, so no bar
 * remains once a job ends.
 */
#include "cli/ProgressBar.h"

#include <cstdio>

namespace lpt::cli {

namespace {

// A job quicker than this shows no bar at all.
constexpr std::chrono::milliseconds kShowAfter{500};
// Redraws are spaced so the bar itself costs nothing worth measuring.
constexpr std::chrono::milliseconds kRedrawEvery{100};
constexpr int kBarCells = 24;

}  // namespace

std::string SecondsText(double seconds) {
  char text[32];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  } else {
    // Adding half a second rounds to the nearest whole one: 75.6 becomes 76 and prints as 1:16.
    const auto whole = static_cast<long>(seconds + 0.5);
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  }
  return text;
}

ProgressBar::ProgressBar(std::string label, uint64_t totalBytes, bool enabled)
    : label_(std::move(label)), total_(totalBytes), enabled_(enabled), start_(Clock::now()) {}

ProgressBar::~ProgressBar() {
  Finish();
}

void ProgressBar::Begin(const std::string& label, uint64_t totalBytes) {
  // Clears the old bar first; with drawn_ and start_ reset, the new job waits out kShowAfter
  // again.
  Finish();
  label_ = label;
  total_ = totalBytes;
  done_ = 0;
  start_ = Clock::now();
}

void ProgressBar::Advance(uint64_t bytes) {
  done_ += bytes;
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kShowAfter) return;
  // The redraw gap is waived once done_ reaches total_, so the full bar is shown.
  if (drawn_ && now - lastDraw_ < kRedrawEvery && done_ < total_) return;
  Draw(now);
}

void ProgressBar::Draw(Clock::time_point now) {
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const double rate = elapsed > 0 ? static_cast<double>(done_) / elapsed : 0;
  const double fraction = total_ > 0 ? static_cast<double>(done_) / static_cast<double>(total_) : 1;
  // With 1024 of 4096 bytes, 0.25 * 24 fills 6 cells. The resize below pads to 24 cells, and cuts
  // back to 24 if done_ passes total_.
  const int filled = static_cast<int>(fraction * kBarCells);
  std::string bar(static_cast<size_t>(filled), '#');
  bar.resize(kBarCells, '.');
  std::string left = "--";
  if (rate > 0 && done_ <= total_) left = SecondsText(static_cast<double>(total_ - done_) / rate);
  std::fprintf(stderr, "\r%-7s [%s] %llu/%llu B  %.0f B/s  %s left   ", label_.c_str(), bar.c_str(),
               static_cast<unsigned long long>(done_), static_cast<unsigned long long>(total_),
               rate, left.c_str());
  std::fflush(stderr);
  drawn_ = true;
  lastDraw_ = now;
}

void ProgressBar::Finish() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r%*s\r", 80, "");
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace lpt::cli
