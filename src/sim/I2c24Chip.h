#pragma once
// A 24-series two-wire EEPROM (24C01 .. 24C512) as its datasheet describes
// it: START, STOP and repeated START; a ninth clock for ACK/NACK; the
// control byte with A2..A0 or block bits; one or two address bytes; page
// writes that wrap in the page and start their cycle at STOP; sequential
// reads that wrap at the end; no ACK at all while the write cycle runs; WP
// on AUX (high: writes are acknowledged and ignored).
//
// SDA is open-drain: the chip only pulls it low or lets it go. The level on
// the bus is the programmer's line (Pins::si, high = let go) and the chip's
// own pull together; the chip watches that level for START and STOP.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chips/Catalogue.h"
#include "sim/Chip.h"
#include "sim/ChipFaults.h"
#include "sim/WriteCycle.h"

namespace lpt::sim {

struct I2c24Params {
  ChipInfo info;
  uint64_t writeCycleNs;        // tWR after STOP: the datasheet maximum
  uint64_t writeCycleActualNs;  // what this chip takes, at most writeCycleNs
  uint32_t pageBytes;           // a power of two; a page write wraps within it
  uint8_t addressPins = 0;      // A2..A0 as the socket ties them
  // Parts whose A2..A0 reach nothing inside: they answer on every control
  // byte (block bits still select blocks where the part has them).
  bool pinsUnconnected = false;
  bool fastMode = false;  // the part takes 400 kHz timing (the timing check's limits)
  // A chip left in the middle of a read by a host that was reset while the
  // chip kept its supply: at power-up it is sending a byte of zeros, so it
  // holds SDA low until it is clocked through to the acknowledge.
  bool holdsSdaAtPowerUp = false;
  ChipFaults faults{};
};

// The catalogue's values: tWR maximum (taken in full), page size, A2..A0
// low, standard mode, no faults.
I2c24Params DefaultI2c24Params(const ChipInfo& info);

class I2c24Chip : public Chip {
 public:
  explicit I2c24Chip(const I2c24Params& params);

  std::string Name() const override { return std::string(params_.info.name); }
  void Update(const Pins& pins, uint64_t nowNs) override;
  // Low while the chip pulls SDA, else HighZ (it never drives high).
  Drive Output(uint64_t nowNs) override;
  std::vector<uint8_t>& Memory() override { return memory_; }
  std::vector<uint32_t> UndefinedBytes() const override { return cycle_.undefined(); }
  const CycleLog* Cycles() const override { return &cycle_.log(); }

  const I2c24Params& params() const { return params_; }
  bool busy(uint64_t nowNs);
  uint32_t addressCounter() const { return counter_; }

 private:
  enum class Phase {
    Idle,       // waiting for a START
    Control,    // shifting in the control byte
    Address,    // shifting in the address bytes
    WriteData,  // data bytes for the page latch
    ReadOut,    // sending memory bytes
    Ignore,     // not addressed, busy, or NACKed by the host: until START or STOP
  };

  void Settle(uint64_t nowNs);
  void PowerUp();
  void Start();
  void Stop(uint64_t nowNs);
  void Rise(bool sda);
  void Fall(uint64_t nowNs);
  // The byte just shifted in; true to acknowledge it.
  bool ByteIn(uint8_t byte, uint64_t nowNs);
  bool ControlByte(uint8_t byte, uint64_t nowNs);
  void LoadReadByte();
  void StartWrite(uint64_t nowNs);

  I2c24Params params_;
  std::vector<uint8_t> memory_;
  WriteCycle cycle_;
  Pins last_;
  Drive drive_ = Drive::HighZ;

  Phase phase_ = Phase::Idle;
  int clocks_ = 0;  // rising edges in the byte in progress, its ninth included
  uint8_t shift_ = 0;
  bool hostAcked_ = false;     // ReadOut: the host's ACK at the ninth clock
  bool readAfterAck_ = false;  // a read control byte was acknowledged
  uint32_t counter_ = 0;       // the address counter
  int addressBytes_ = 0;       // address bytes still to come
  uint32_t writeStart_ = 0;    // the address a page write began at
  uint32_t written_ = 0;       // data bytes taken by this page write
  std::map<uint32_t, uint8_t> pageLatch_;
  uint8_t outByte_ = 0;
};

}  // namespace lpt::sim
