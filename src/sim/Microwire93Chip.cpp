/*
 * Models a Microwire EEPROM as a state machine driven by pin changes. Update compares the new pins
 * with last_ and passes SCK rising edges while selected to RisingEdge, which collects the command,
 * takes data or shifts out a word according to phase_. A programming instruction is only noted in
 * pending_ once its last bit is in; the fall of CS then makes StartCycle change memory_ and start
 * the timed cycle. Output answers separately, with either the ready/busy status or the last bit
 * read.
 */
#include "sim/Microwire93Chip.h"

#include "sim/Datasheet.h"

namespace lpt::sim {

Microwire93Params DefaultMicrowire93Params(const ChipInfo& info) {
  const uint64_t write = info.twcMaxMs * kNsPerMs, eraseAll = info.teralMaxMs * kNsPerMs,
                 writeAll = info.twralMaxMs * kNsPerMs;
  // The initialiser is positional, so it must follow the field order of Microwire93Params. The
  // three times appear twice because the actual durations start out equal to the maxima.
  return {info, std::nullopt, write, eraseAll, writeAll, write, eraseAll, writeAll, {}};
}

Microwire93Chip::Microwire93Chip(const Microwire93Params& params)
    : params_(params), memory_(params.info.sizeBytes, 0xFF) {}

bool Microwire93Chip::busy(uint64_t nowNs) {
  cycle_.Settle(nowNs);
  return cycle_.running();
}

Drive Microwire93Chip::Output(uint64_t nowNs) {
  // busy settles the cycle up to nowNs first, so a cycle that has run out by now already reads as
  // ready.
  const bool running = busy(nowNs);
  if (!last_.vcc || phase_ == Phase::Deselected) return Drive::HighZ;
  if (statusOnDo_) {
    if (running) return Drive::Low;
    cycle_.ShowedReady();
    return Drive::High;
  }
  return out_;
}

void Microwire93Chip::Update(const Pins& pins, uint64_t nowNs) {
  cycle_.Settle(nowNs);
  const Pins before = last_;
  // Stored before any handler runs, because PowerUp and WordBits read the new levels from last_.
  // After a supply change the other pins' edges are dropped, not seen late.
  last_ = pins;
  if (pins.vcc != before.vcc) {
    if (pins.vcc) {
      PowerUp();
    } else {
      PowerDown();
    }
    return;
  }
  if (!pins.vcc) return;
  if (before.cs && !pins.cs) {
    // The falling select ends the instruction and starts its programming.
    if (pending_ != Program::None) StartCycle(nowNs);
    pending_ = Program::None;
    phase_ = Phase::Deselected;
    statusOnDo_ = false;
    out_ = Drive::HighZ;
    return;
  }
  if (!before.cs && pins.cs) {
    phase_ = Phase::WaitStart;
    // showsStatus_ outlives a deselect, so each later select shows ready/busy again until a start
    // bit is clocked in or the supply changes.
    statusOnDo_ = showsStatus_;
    return;  // a clock edge in the same instant as select rising is not taken
  }
  if (pins.cs && !before.sck && pins.sck) RisingEdge(pins.si, nowNs);
}

void Microwire93Chip::PowerUp() {
  enabled_ = false;
  showsStatus_ = false;
  statusOnDo_ = false;
  pending_ = Program::None;
  out_ = Drive::HighZ;
  // With CS already high at power-up no select edge will come, so the chip waits for a start bit
  // at once.
  phase_ = last_.cs ? Phase::WaitStart : Phase::Deselected;
}

void Microwire93Chip::PowerDown() {
  cycle_.Interrupt(memory_);
  enabled_ = false;
  showsStatus_ = false;
  statusOnDo_ = false;
  pending_ = Program::None;
  out_ = Drive::HighZ;
  phase_ = Phase::Deselected;
}

void Microwire93Chip::RisingEdge(bool di, uint64_t nowNs) {
  switch (phase_) {
    case Phase::WaitStart:
      if (di) TakeStartBit(nowNs);
      break;
    case Phase::Command:
      command_ = (command_ << 1) | (di ? 1 : 0);
      if (++commandBits_ == mw93::kOpcodeBits + geometry_.addressBits) Decode();
      break;
    case Phase::Data:
      data_ = (data_ << 1) | (di ? 1 : 0);
      if (++dataBits_ == geometry_.wordBits) {
        // Set only on the last data bit: a select that falls earlier finds pending_ at None and
        // programs nothing.
        pending_ = afterData_;
        phase_ = Phase::Finished;
      }
      break;
    case Phase::ReadOut:
      // A negative outBit_ means no word is loaded. The next edge fetches one, so sequential words
      // follow each other with no dummy bit between them, wrapping to word 0 after the last.
      if (outBit_ < 0) {
        outWord_ = ReadWord(address_);
        outBit_ = geometry_.wordBits - 1;
      }
      out_ = ((outWord_ >> outBit_) & 1) ? Drive::High : Drive::Low;
      if (--outBit_ < 0) address_ = (address_ + 1) % geometry_.words;
      break;
    default:
      break;
  }
}

void Microwire93Chip::TakeStartBit(uint64_t nowNs) {
  // A start bit ends the ready/busy display, busy or not.
  showsStatus_ = false;
  statusOnDo_ = false;
  if (!cycle_.Admit(nowNs)) {
    phase_ = Phase::Finished;  // no instruction is taken during a cycle
    return;
  }
  // Fixed here for the whole instruction, its programming included; a later change on AUX counts
  // only from the next start bit.
  geometry_ = GeometryFor(params_.info, WordBits());
  phase_ = Phase::Command;
  commandBits_ = 0;
  command_ = 0;
  dataBits_ = 0;
  data_ = 0;
}

// The A and B variants have no ORG pin: whatever the socket's ORG line
// (AUX, or tied) does, they keep their own width.
int Microwire93Chip::WordBits() const {
  switch (params_.info.organisation) {
    case Organisation::X8Only:
      return mw93::kWordBitsOrgLow;
    case Organisation::X16Only:
      return mw93::kWordBitsOrgHigh;
    case Organisation::OrgPin:
      break;
  }
  const bool orgHigh = params_.org ? *params_.org == mw93::kWordBitsOrgHigh : last_.aux;
  return orgHigh ? mw93::kWordBitsOrgHigh : mw93::kWordBitsOrgLow;
}

// With 6 address bits, command 01 000101 (0x45) gives opcode 0x45 >> 6 = 1 and address 5. For 00
// 110000 the opcode is 0 and the extended field is 3.
void Microwire93Chip::Decode() {
  const int addressBits = geometry_.addressBits;
  const uint32_t opcode = command_ >> addressBits;
  // Opcode 00 takes the instruction from the two top address bits.
  const uint32_t extended =
      (command_ >> (addressBits - mw93::kExtendedBits)) & ((1u << mw93::kExtendedBits) - 1);
  uint32_t address = command_ & ((1u << addressBits) - 1);
  if (params_.info.topAddressBitIgnored) address &= ~(1u << (addressBits - 1));
  address_ = address % geometry_.words;
  // The default for instructions that need no more clocks; READ and the two that take data replace
  // it below.
  phase_ = Phase::Finished;
  switch (opcode) {
    case mw93::kRead:
      phase_ = Phase::ReadOut;
      out_ = Drive::Low;  // the dummy 0 before the first word
      outBit_ = -1;
      break;
    case mw93::kWrite:
      afterData_ = Program::Write;
      phase_ = Phase::Data;
      break;
    case mw93::kErase:
      pending_ = Program::Erase;
      break;
    case mw93::kExtended:
      switch (extended) {
        case mw93::kEwen:
          // Takes effect on the last address bit, without waiting for CS to fall.
          enabled_ = true;
          break;
        case mw93::kEwds:
          enabled_ = false;
          break;
        case mw93::kEral:
          pending_ = Program::EraseAll;
          break;
        case mw93::kWral:
          afterData_ = Program::WriteAll;
          phase_ = Phase::Data;
          break;
      }
      break;
  }
}

void Microwire93Chip::StartCycle(uint64_t nowNs) {
  // The start bit cleared showsStatus_, so a refused instruction also shows no status on the next
  // select.
  if (!enabled_) return;
  const uint32_t ones = (1u << geometry_.wordBits) - 1;
  std::vector<uint32_t> bytes;
  uint64_t durationNs = params_.writeCycleActualNs, maxNs = params_.writeCycleNs;
  const bool change = !params_.faults.writesIgnored;
  switch (pending_) {
    case Program::Write:
    case Program::Erase:
      bytes = BytesOfWord(address_);
      if (change) StoreWord(address_, pending_ == Program::Write ? data_ : ones);
      break;
    case Program::EraseAll:
    case Program::WriteAll:
      if (pending_ == Program::EraseAll) {
        durationNs = params_.eraseAllActualNs;
        maxNs = params_.eraseAllNs;
      } else {
        durationNs = params_.writeAllActualNs;
        maxNs = params_.writeAllNs;
      }
      for (uint32_t word = 0; word < geometry_.words; ++word) {
        if (change) StoreWord(word, pending_ == Program::WriteAll ? data_ : ones);
      }
      bytes.resize(memory_.size());
      for (uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = i;
      break;
    case Program::None:
      return;
  }
  // With writes ignored the cycle still runs its full time, but lists no bytes because none
  // changed.
  if (!change) bytes.clear();
  cycle_.Start(nowNs, params_.faults.neverReady ? kNeverNs : durationNs, maxNs, std::move(bytes));
  showsStatus_ = true;
}

std::vector<uint32_t> Microwire93Chip::BytesOfWord(uint32_t word) const {
  if (geometry_.wordBits == 16) return {2 * word, 2 * word + 1};
  return {word};
}

uint32_t Microwire93Chip::ReadWord(uint32_t word) const {
  const ChipFaults& faults = params_.faults;
  if (geometry_.wordBits == 16) {
    return faults.Read(memory_, 2 * word) | (faults.Read(memory_, 2 * word + 1) << 8);
  }
  return faults.Read(memory_, word);
}

// A 16-bit word lies low byte first: 0x1234 in word 5 puts 0x34 at byte 10 and 0x12 at byte 11.
// ReadWord and BytesOfWord must keep the same layout.
void Microwire93Chip::StoreWord(uint32_t word, uint32_t value) {
  if (geometry_.wordBits == 16) {
    memory_[2 * word] = static_cast<uint8_t>(value);
    memory_[2 * word + 1] = static_cast<uint8_t>(value >> 8);
  } else {
    memory_[word] = static_cast<uint8_t>(value);
  }
}

}  // namespace lpt::sim
