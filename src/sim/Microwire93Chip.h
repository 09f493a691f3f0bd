#pragma once
// A 93-series Microwire EEPROM (93C46 .. 93C86) as its datasheet describes it:
// ORG pin for x16/x8 (or a fixed width on the A and B variants), start bit, two-bit opcodes, dummy
// 0 before read data, sequential read, EWEN/EWDS, self-timed ERASE/WRITE/ERAL/WRAL cycles and the
// ready/busy state on DO when CS rises after a programming instruction.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chips/Catalogue.h"
#include "sim/Chip.h"
#include "sim/ChipFaults.h"
#include "sim/WriteCycle.h"

namespace lpt::sim {

struct Microwire93Params {
  ChipInfo info;
  std::optional<int> org;  // 8 or 16: ORG tied in the socket; otherwise ORG is the AUX pin.
                           // A fixed-organisation part ignores both.
  // Cycle times: the datasheet maxima, and what this chip takes (at most the maximum).
  uint64_t writeCycleNs;  // WRITE and ERASE
  uint64_t eraseAllNs;    // ERAL
  uint64_t writeAllNs;    // WRAL
  uint64_t writeCycleActualNs;
  uint64_t eraseAllActualNs;
  uint64_t writeAllActualNs;
  ChipFaults faults;
};

// The catalogue's cycle-time maxima, each taken in full, ORG on AUX, no faults.
Microwire93Params DefaultMicrowire93Params(const ChipInfo& info);

class Microwire93Chip : public Chip {
 public:
  explicit Microwire93Chip(const Microwire93Params& params);

  std::string Name() const override { return std::string(params_.info.name); }
  void Update(const Pins& pins, uint64_t nowNs) override;
  Drive Output(uint64_t nowNs) override;
  std::vector<uint8_t>& Memory() override { return memory_; }
  std::vector<uint32_t> UndefinedBytes() const override { return cycle_.undefined(); }
  const CycleLog* Cycles() const override { return &cycle_.log(); }

  bool writeEnabled() const { return enabled_; }
  bool busy(uint64_t nowNs);

 private:
  enum class Phase {
    Deselected,  // CS low: DO floats
    WaitStart,   // CS high, clocks ignored until DI is high at a rising edge
    Command,     // opcode and address bits
    Data,        // WRITE / WRAL: the data word
    ReadOut,     // READ: words out on DO
    Finished,    // clocks ignored until CS falls
  };
  enum class Program { None, Write, Erase, EraseAll, WriteAll };

  void PowerUp();
  void PowerDown();
  void RisingEdge(bool di, uint64_t nowNs);
  void TakeStartBit(uint64_t nowNs);
  int WordBits() const;  // the organisation for the instruction starting now
  void Decode();
  void StartCycle(uint64_t nowNs);
  uint32_t ReadWord(uint32_t word) const;
  std::vector<uint32_t> BytesOfWord(uint32_t word) const;
  void StoreWord(uint32_t word, uint32_t value);

  Microwire93Params params_;
  std::vector<uint8_t> memory_;
  WriteCycle cycle_;
  bool enabled_ = false;      // EWEN latch; EWDS at power-up
  bool showsStatus_ = false;  // a cycle was started and no start bit taken since
  bool statusOnDo_ = false;   // DO shows ready/busy in this selection
  Pins last_;

  // The instruction in progress (CS high).
  Phase phase_ = Phase::Deselected;
  MicrowireGeometry geometry_{};
  int commandBits_ = 0;
  uint32_t command_ = 0;  // opcode and address bits, as shifted in
  int dataBits_ = 0;
  uint32_t data_ = 0;
  Program afterData_ = Program::None;
  Program pending_ = Program::None;  // starts when CS falls
  uint32_t address_ = 0;
  uint32_t outWord_ = 0;
  int outBit_ = -1;  // next bit of outWord_ to drive; -1 = fetch the word at address_
  Drive out_ = Drive::HighZ;
};

}  // namespace lpt::sim
