#pragma once
// The check a chip session makes after powering the socket and before its
// command reads or writes: that a chip of the chosen family answers and
// that it takes the chosen part's address width. It takes milliseconds and
// writes nothing (a 25xx's write-enable latch is set and cleared again).
// Before a command that changes the chip, also that the chip is not
// smaller than the part chosen, which may write one cell and restore it.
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

// The check before a command that changes the chip, once CheckChipAnswers
// has passed: that the chip is not a smaller part of the same address
// width, whose memory wraps at the chosen part's half, so that a write of
// the upper half would overwrite the lower. Reads at 0 and at the half
// first; only where they agree, one cell at the half is written with a
// marker, looked for at 0 (and at the smaller parts' sizes) and restored
// (MarkerProbe). Empty where the memory goes on past the half (or the chip
// took no marker); else what the chip is, naming the smaller part. A port
// failure with the marker sent throws PortFault, a chip that stays busy
// ChipNotAnswering, each naming the cell and its old value.
std::string CheckChipSize(const ChipPlan& plan, ProbeLines& lines);

// A warning for a whole-chip read that an erased chip and an empty socket
// (or a data-out held low) give alike, every byte 0xFF or 0x00, or whose
// upper half repeats its lower half, as a smaller part of the same address
// width reads; else empty.
std::string ReadWarning(const ChipPlan& plan, const std::vector<uint8_t>& bytes);

}  // namespace lpt
