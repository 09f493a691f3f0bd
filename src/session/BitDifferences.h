#pragma once
// Which bits of a verify's differing bytes differ, and how, over the whole
// compared range: a bit that reads 1 in every byte that should hold 0 there
// is stuck at 1 (a data line held up, a chip that never took a write over
// an erased one), the mirror stuck at 0 (a line pulled low), anything else
// random (noise, a contact that comes and goes, a few bad cells). A bit
// wrong in one byte alone is named with that byte.
#include <array>
#include <cstdint>
#include <string>

namespace lpt {

class BitDifferences {
 public:
  // One compared byte: its address, what it should hold, what was read.
  void Add(uint32_t address, uint8_t expected, uint8_t got);
  bool any() const;
  // "bits 0, 3 stuck at 1 (every byte that should hold 0 there read 1);
  // bit 5 random: wrong in 3 bytes (1 read 1, 2 read 0)"; empty when none
  // differ.
  std::string Text() const;

 private:
  struct Bit {
    uint32_t expectedZeros = 0, expectedOnes = 0;
    uint32_t readOne = 0, readZero = 0;  // wrong: 1 for an expected 0, 0 for a 1
    uint32_t lastWrong = 0;              // the address of the latest wrong byte
  };
  std::array<Bit, 8> bits_{};
};

}  // namespace lpt
