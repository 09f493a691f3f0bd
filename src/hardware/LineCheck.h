#pragma once
// The line layer's side of the adapter self-test: each output set and its
// register read back, and which status input follows an output's level.
// Lines move through the reference setters (hard), at the window's timing.
#include <cstdint>
#include <vector>

#include "chips/Adapter.h"

namespace lpt {

// An output's register read back after the line was set high and low.
struct ReadBack {
  bool same = true;  // the bit read back as written both times
  uint8_t wroteHigh = 0, readHigh = 0;
  uint8_t wroteLow = 0, readLow = 0;
};
ReadBack ReadBackLine(ProgrammerLine line);

// How an input followed an output driven through a pattern of levels.
enum class Follow : uint8_t {
  Same,      // the input's level was the output's each time
  Inverted,  // the opposite each time
  High,      // high throughout (a pull-up: nothing drives it)
  Low,       // low throughout
  Erratic,   // neither
};

struct LineFollow {
  // The profile's data-out, at the level its profile says (cable
  // inversion included).
  Follow dataOut = Follow::High;
  // Other status inputs (S3..S7) whose pin level followed, or followed
  // inverted, each time.
  std::vector<PortBit> others;
};
// Drives line through a pattern and back to low, sampling every status
// input after each change.
LineFollow FollowLine(ProgrammerLine line);

// The profile's data-out now, as the line layer reads it.
bool DataOutLevel();

// The same for the adapter's two-wire lines: a driven signal's register
// read back, and how a read-back (SclSense, SdaSense, in dataOut) follows
// a driven signal; SDA is pulled low and let go through its open-drain
// stage, and ends let go.
ReadBack ReadBackLine(I2cSignal signal);
LineFollow FollowLine(I2cSignal driven, I2cSignal sense);

}  // namespace lpt
