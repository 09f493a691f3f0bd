#pragma once
// Microwire instructions for the model tests, each frame built from the
// part's geometry (never written out for one address width).
#include <cstdint>
#include <vector>

#include "PinDriver.h"
#include "chips/Catalogue.h"
#include "sim/Datasheet.h"

namespace lpt::sim::test {

class MicrowireDriver {
 public:
  MicrowireDriver(PinDriver& pins, MicrowireGeometry geometry) : pins_(pins), g_(geometry) {}

  // Start bit, opcode, address: the chip stays selected.
  void Instruction(uint32_t opcode, uint32_t address) {
    pins_.MwSelect();
    pins_.MwBits(mw93::kStartBit, mw93::kStartBits);
    pins_.MwBits(opcode, mw93::kOpcodeBits);
    pins_.MwBits(address, g_.addressBits);
  }
  // EWEN, EWDS, ERAL, WRAL: opcode 00 and the two top address bits.
  void Extended(uint32_t which) {
    Instruction(mw93::kExtended, which << (g_.addressBits - mw93::kExtendedBits));
  }
  void Ewen() { Deselected(mw93::kEwen); }
  void Ewds() { Deselected(mw93::kEwds); }
  void Eral() { Deselected(mw93::kEral); }
  void Wral(uint32_t value) {
    Extended(mw93::kWral);
    pins_.MwBits(value, g_.wordBits);
    pins_.Cs(false);
  }
  void Write(uint32_t address, uint32_t value) {
    Instruction(mw93::kWrite, address);
    pins_.MwBits(value, g_.wordBits);
    pins_.Cs(false);
  }
  void Erase(uint32_t address) {
    Instruction(mw93::kErase, address);
    pins_.Cs(false);
  }
  // READ of count words; dummy gets the level DO shows after the last address bit.
  std::vector<uint32_t> Read(uint32_t address, int count, bool* dummy = nullptr) {
    Instruction(mw93::kRead, address);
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
