#pragma once
// Microwire instructions for the model tests, each frame built from the
// part's geometry (never written out for one address width).
#include <cstdint>
#include <vector>

#include "PinDriver.h"
#include "chips/Catalogue.h"

namespace lpt::sim::test {

inline constexpr uint32_t kRead = 0b10, kWrite = 0b01, kErase = 0b11, kExtended = 0b00;
inline constexpr uint32_t kEwen = 0b11, kEwds = 0b00, kEral = 0b10, kWral = 0b01;

class MicrowireDriver {
 public:
  MicrowireDriver(PinDriver& pins, MicrowireGeometry geometry) : pins_(pins), g_(geometry) {}

  // Start bit, opcode, address: the chip stays selected.
  void Instruction(uint32_t opcode, uint32_t address) {
    pins_.MwSelect();
    pins_.MwBits(1, 1);
    pins_.MwBits(opcode, 2);
    pins_.MwBits(address, g_.addressBits);
  }
  // EWEN, EWDS, ERAL, WRAL: opcode 00 and the two top address bits.
  void Extended(uint32_t which) { Instruction(kExtended, which << (g_.addressBits - 2)); }
  void Ewen() { Deselected(kEwen); }
  void Ewds() { Deselected(kEwds); }
  void Eral() { Deselected(kEral); }
  void Wral(uint32_t value) {
    Extended(kWral);
    pins_.MwBits(value, g_.wordBits);
    pins_.Cs(false);
  }
  void Write(uint32_t address, uint32_t value) {
    Instruction(kWrite, address);
    pins_.MwBits(value, g_.wordBits);
    pins_.Cs(false);
  }
  void Erase(uint32_t address) {
    Instruction(kErase, address);
    pins_.Cs(false);
  }
  // READ of count words; dummy gets the level DO shows after the last address bit.
  std::vector<uint32_t> Read(uint32_t address, int count, bool* dummy = nullptr) {
    Instruction(kRead, address);
    if (dummy) *dummy = pins_.So();
    std::vector<uint32_t> words;
    for (int n = 0; n < count; ++n) {
      uint32_t word = 0;
      for (int i = 0; i < g_.wordBits; ++i) word = (word << 1) | (pins_.MwBitOut() ? 1 : 0);
      words.push_back(word);
    }
    pins_.Cs(false);
    return words;
  }
  // Selects the chip after a programming instruction: DO is its ready state.
  bool SelectAndSample() {
    pins_.Cs(true);
    return pins_.So();
  }

 private:
  void Deselected(uint32_t which) {
    Extended(which);
    pins_.Cs(false);
  }
  PinDriver& pins_;
  MicrowireGeometry g_;
};

}  // namespace lpt::sim::test
