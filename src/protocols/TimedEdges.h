#pragma once
// The timed-edge engine under the fast protocols: the clock line, the data
// line into the chip and the chip's output on the status line, each change
// made no sooner than the protocol's minimums allow, counted from when each
// line last changed (FastLines time). Both serial families clock the same
// lines and differ only in how a frame begins and ends, so a protocol names
// the levels of its frame's edges and the engine keeps the intervals around
// them: the gap between frames, the setup from a frame's start to its first
// clock edge, the hold from its last clock edge to its end.
//
// A frame's edges are any lines' levels: a select line (25xx active low,
// 93xx active high), or the data line itself while the clock is high, as a
// two-wire bus begins and ends its transfers (its first clock edge after the
// start is a falling one, and the setup holds for either direction). A
// protocol whose rules count from other edges reads the stamps and waits on
// the lines itself.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "hardware/FastLines.h"

namespace lpt {

// The minimum intervals at the pins that one protocol needs, in
// nanoseconds (the datasheets' figures; the protocols hold their own).
// "Select" stands for a frame's edges, whichever lines make them.
struct LineTiming {
  uint64_t clockHighNs;
  uint64_t clockLowNs;
  uint64_t selectSetupNs;     // frame start to its first clock edge
  uint64_t selectHoldNs;      // last clock edge to the frame's end
  uint64_t selectInactiveNs;  // between two frames
  uint64_t dataSetupNs;       // data into the chip steady before the rising edge
  uint64_t dataHoldNs;        // and after it
  uint64_t outputValidNs;     // the chip's output valid after the edge that moves it
};

// A longer clock half period asked for on the command line (slow adapters,
// long cables): clock high and low become at least halfPeriodUs, and the
// output is sampled no sooner than that after the edge that moves it.
LineTiming WithHalfPeriod(LineTiming timing, uint32_t halfPeriodUs);

// How long a poll waits for a self-timed cycle of at most cycleMaxMs before
// it gives up: a cycle that has not ended after several datasheet maxima is
// a chip that will not end it (or no chip that answers as one).
uint64_t BusyTimeoutNs(uint32_t cycleMaxMs);

// "at 0x010": a byte address in a message, with as many hex digits as the
// part's addresses need and at least three, as elsewhere.
std::string AtAddressText(uint32_t byteAddress, uint32_t sizeBytes);

class TimedEdges {
 public:
  TimedEdges(FastLines& lines, const LineTiming& timing);

  FastLines& lines() { return lines_; }
  const LineTiming& timing() const { return timing_; }

  // Supply on with the idle levels (FastLines::PowerUp); every line counts
  // as changed when they were set.
  void PowerUp(std::initializer_list<LineLevel> idle);
  // After other code drove the lines: quietNs with nothing changed, then
  // every line counts as changed just now, and the rest levels are set
  // where they are not (no write where they are).
  void TakeOver(uint64_t quietNs, std::initializer_list<LineLevel> rest);

  // The gap since the last frame ended.
  void WaitFrameGap();
  // After the gap, the frame's first levels in one write (with them the
  // first bit's level, where the data line is among them).
  void BeginFrame(std::initializer_list<LineLevel> levels);
  // After the hold since the last clock edge, the frame's closing levels.
  void EndFrame(std::initializer_list<LineLevel> levels);

  // Clock high: after the low time, the data setup and, for a frame's
  // first edge, the setup since it began.
  void Rise();
  // Clock low after the high time.
  void Fall();
  // Clock low with the next bit's level on the data line in the same write,
  // once the hold since the rising edge has passed where the data changes:
  // the chip took the last bit at the rising edge.
  void FallWith(bool nextBit);
  // The data line at level, after the hold since the rising edge; nothing
  // where it is there already.
  void SetData(bool level);
  // The chip's output, sampled once it is valid after the edge that moved
  // it (93xx: the rising edge; 25xx: the falling one).
  bool SampleAfterRise();
  bool SampleAfterFall();
  // The same for a gang board: one read, bit n socket n+1's output.
  uint8_t SampleSocketsAfterRise();
  uint8_t SampleSocketsAfterFall();

  // When each line last changed.
  uint64_t riseNs() const { return riseNs_; }
  uint64_t fallNs() const { return fallNs_; }
  uint64_t frameBeganNs() const { return frameBeganNs_; }
  uint64_t frameEndedNs() const { return frameEndedNs_; }

 private:
  void Restart(uint64_t atNs);
  void FirstEdgeSetup();
  // True when levels changes the data line.
  bool MovesData(std::initializer_list<LineLevel> levels) const;

  FastLines& lines_;
  LineTiming timing_;
  uint64_t riseNs_ = 0, fallNs_ = 0, dataNs_ = 0, frameBeganNs_ = 0, frameEndedNs_ = 0;
  bool edgeInFrame_ = false;
};

}  // namespace lpt
