#pragma once
// Whole-range chip operations on the powered socket, built on the line layer
// and the two instruction sets (hard for 25xx, lib93 for 93xx). The loops
// report their progress and stop between chunks (Cancelled) once the cancel
// flag is up.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/Cancel.h"
#include "session/ChipPlan.h"
#include "session/Progress.h"

namespace lpt {

// The socket does not answer as the chosen part (the session's check before
// a command, CheckChipAnswers), or a chip never finished its programming
// cycle. Exit code 5.
class ChipNotAnswering : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The plan's range, in chip order (16-bit words low byte first).
std::vector<uint8_t> ReadChip(const ChipPlan& plan, Progress& progress, const CancelFlag& cancel);
// The 93xx writes throw ChipNotAnswering after a programming cycle that
// never showed ready. bytes: the plan's range in chip order.
void WriteChip(const ChipPlan& plan, const std::vector<uint8_t>& bytes, Progress& progress,
               const CancelFlag& cancel);
// 93xx: ERAL. 25xx: every byte written with 0xFF.
void EraseChip(const ChipPlan& plan, Progress& progress, const CancelFlag& cancel);
// 93xx: ERAL, then WRAL of value. 25xx: every byte written with value.
void FillChip(const ChipPlan& plan, uint32_t value, Progress& progress, const CancelFlag& cancel);
// 25xx only.
uint8_t ReadStatusRegister();

// The image a fill leaves in chip order.
std::vector<uint8_t> FilledImage(const ChipPlan& plan, uint32_t value);

struct Mismatch {
  uint32_t count = 0;  // differing bytes
  uint32_t compared = 0;
  uint32_t firstAddress = 0;
  uint8_t expected = 0;
  uint8_t actual = 0;
};
// only: the bytes to compare, one flag per byte; empty compares them all.
Mismatch Compare(const ChipPlan& plan, const std::vector<uint8_t>& expected,
                 const std::vector<uint8_t>& actual, const std::vector<bool>& only = {});
// Reads the range back and compares it with expected.
Mismatch VerifyChip(const ChipPlan& plan, const std::vector<uint8_t>& expected, Progress& progress,
                    const CancelFlag& cancel);
// "verify failed: 3 of 512 bytes differ; first at 0x010: expected 0x5A, read 0xFF"
std::string MismatchText(const ChipPlan& plan, const Mismatch& mismatch);

}  // namespace lpt
