#pragma once
// A 25-series SPI EEPROM (25010 .. 25512) as its datasheet describes it:
// mode 0, MSB first, one address byte (A8 in the instruction on the 25040)
// or a 16-bit address, status register with busy, write-enable latch, block
// protection and WPEN on the larger parts, page writes, a self-timed write
// cycle and the WP pin on AUX.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chips/Catalogue.h"
#include "sim/Chip.h"
#include "sim/ChipFaults.h"
#include "sim/WriteCycle.h"

namespace lpt::sim {

struct Spi25Params {
  ChipInfo info;
  uint64_t writeCycleNs;        // tWC of WRITE and WRSR: the datasheet maximum
  uint64_t writeCycleActualNs;  // what this chip takes, at most writeCycleNs
  uint32_t pageBytes;           // a power of two; WRITE wraps within the page
  uint8_t blockProtect = 0;     // BP1:BP0 (non-volatile) when the chip is made
  bool wpen = false;            // WPEN (non-volatile) when the chip is made, on parts that have it
  ChipFaults faults;
};

// The catalogue's values: tWC maximum (taken in full), page size, no
// protection, no faults.
Spi25Params DefaultSpi25Params(const ChipInfo& info);

class Spi25Chip : public Chip {
 public:
  explicit Spi25Chip(const Spi25Params& params);

  std::string Name() const override { return std::string(params_.info.name); }
  void Update(const Pins& pins, uint64_t nowNs) override;
  Drive Output(uint64_t nowNs) override;
  std::vector<uint8_t>& Memory() override { return memory_; }
  std::vector<uint32_t> UndefinedBytes() const override { return cycle_.undefined(); }
  const CycleLog* Cycles() const override { return &cycle_.log(); }

  // The status register as RDSR would return it now.
  uint8_t Status(uint64_t nowNs);
  uint8_t blockProtect() const { return blockProtect_; }
  bool wpen() const { return wpen_; }

 private:
  // Where the frame in progress stands.
  enum class Phase {
    Instruction,  // shifting in the instruction byte
    Address,      // READ / WRITE: shifting in the address bytes
    WriteData,    // WRITE: data bytes for the page latch
    StatusData,   // WRSR: the new status value
    ReadOut,      // READ: memory bytes out on SO
    StatusOut,    // RDSR: the status register out on SO
    Finished,     // nothing more to take; clocks are ignored until CS rises
  };

  void Settle(uint64_t nowNs);
  void PowerUp();
  void PowerDown();
  void BeginFrame();
  void EndFrame(uint64_t nowNs);
  void RisingEdge(bool si, uint64_t nowNs);
  void FallingEdge(uint64_t nowNs);
  void ByteIn(uint8_t byte, uint64_t nowNs);
  void Decode(uint8_t instruction, uint64_t nowNs);
  void StartCycle(uint64_t nowNs, std::vector<uint32_t> bytes);
  void StartWrite(uint64_t nowNs);
  void StartStatusWrite(uint64_t nowNs);
  bool Wide() const;  // a 16-bit address after READ/WRITE
  bool Protected(uint32_t address) const;
  bool MemoryWriteAllowed() const;
  bool StatusWriteAllowed() const;

  Spi25Params params_;
  std::vector<uint8_t> memory_;
  uint8_t blockProtect_;
  bool wpen_;
  WriteCycle cycle_;
  bool wel_ = false;
  Pins last_;

  // The frame in progress (CS low).
  bool selected_ = false;
  Phase phase_ = Phase::Instruction;
  int bits_ = 0;  // rising edges since CS fell
  uint8_t shift_ = 0;
  uint8_t instruction_ = 0;  // the instruction byte, once accepted
  uint32_t address_ = 0;
  int addressBytes_ = 0;    // address bytes still to come
  uint32_t pageCount_ = 0;  // data bytes taken by this WRITE
  std::map<uint32_t, uint8_t> pageLatch_;
  bool statusTaken_ = false;
  uint8_t statusValue_ = 0;
  uint8_t outByte_ = 0;
  int outBits_ = 0;  // bits of outByte_ already on SO; 8 = load the next byte
  Drive out_ = Drive::HighZ;
};

}  // namespace lpt::sim
