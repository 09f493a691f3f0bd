#pragma once
// The check a chip session makes after powering the socket and before its
// command reads or writes: that a chip of the chosen family answers and
// that it takes the chosen part's address width. It takes milliseconds and
// writes nothing (a 25xx's write-enable latch is set and cleared again).
#include <cstdint>
#include <string>
#include <vector>

#include "session/ChipPlan.h"
#include "session/ProbeLines.h"

namespace lpt {

// Empty when the socket answers as the plan's part would; else what was
// seen and what to check, as one sentence ("no chip answers: the data-out
// line reads high; check the chip's seating and the socket's supply").
// Speaks through lines, powered and at the plan family's rest levels, and
// leaves them so.
std::string CheckChipAnswers(const ChipPlan& plan, ProbeLines& lines);

// True for CheckChipAnswers' word that nothing answers at all (an empty
// socket), rather than that something answers otherwise.
bool NothingAnswers(const std::string& problem);

// A warning for a read whose every byte is 0xFF or 0x00, which an erased
// chip and an empty socket (or a data-out held low) give alike; else empty.
std::string UniformReadWarning(const ChipPlan& plan, const std::vector<uint8_t>& bytes);

}  // namespace lpt
