#include "sim/Spi25Chip.h"

#include "sim/Datasheet.h"

namespace lpt::sim {

Spi25Params DefaultSpi25Params(const ChipInfo& info) {
  const uint64_t twcNs = info.twcMaxMs * kNsPerMs;
  return {info, twcNs, twcNs, info.pageBytes, 0, false, {}};
}

Spi25Chip::Spi25Chip(const Spi25Params& params)
    : params_(params),
      memory_(params.info.sizeBytes, 0xFF),
      blockProtect_(params.blockProtect & spi25::kStatusBpLevelMask),
      wpen_(params.wpen && params.info.statusHasWpen) {}

void Spi25Chip::Settle(uint64_t nowNs) {
  if (cycle_.Settle(nowNs)) wel_ = false;
}

uint8_t Spi25Chip::Status(uint64_t nowNs) {
  Settle(nowNs);
  if (cycle_.running()) return spi25::kStatusWhileBusy;
  return static_cast<uint8_t>((wpen_ ? spi25::kStatusWpen : 0) | (wel_ ? spi25::kStatusWel : 0) |
                              (blockProtect_ << spi25::kStatusBpShift));
}

Drive Spi25Chip::Output(uint64_t nowNs) {
  Settle(nowNs);
  return out_;
}

void Spi25Chip::Update(const Pins& pins, uint64_t nowNs) {
  Settle(nowNs);
  const Pins before = last_;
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
  // A clock edge in the same instant as a select change is not taken.
  if (before.cs && !pins.cs) return BeginFrame();
  if (!before.cs && pins.cs) return EndFrame(nowNs);
  if (!selected_) return;
  if (!before.sck && pins.sck) RisingEdge(pins.si, nowNs);
  if (before.sck && !pins.sck) FallingEdge(nowNs);
}

void Spi25Chip::PowerUp() {
  // A frame needs CS to fall while the chip is powered.
  selected_ = false;
  wel_ = false;
  out_ = Drive::HighZ;
}

void Spi25Chip::PowerDown() {
  cycle_.Interrupt(memory_);
  wel_ = false;
  selected_ = false;
  out_ = Drive::HighZ;
}

void Spi25Chip::BeginFrame() {
  selected_ = true;
  phase_ = Phase::Instruction;
  bits_ = 0;
  shift_ = 0;
  instruction_ = 0;
  address_ = 0;
  addressBytes_ = 0;
  pageCount_ = 0;
  pageLatch_.clear();
  statusTaken_ = false;
  outBits_ = spi25::kByteBits;
  out_ = Drive::HighZ;
}

void Spi25Chip::EndFrame(uint64_t nowNs) {
  out_ = Drive::HighZ;
  // CS that fell while the chip was off opened no frame.
  if (!selected_) return;
  selected_ = false;
  // A byte cut short by CS rising cancels the whole instruction.
  const bool wholeBytes = bits_ % spi25::kByteBits == 0;
  if (bits_ < spi25::kByteBits || !wholeBytes) return;
  if (instruction_ == spi25::kWren && bits_ == spi25::kByteBits) wel_ = true;
  if (phase_ == Phase::WriteData && pageCount_ > 0) StartWrite(nowNs);
  if (phase_ == Phase::StatusData && statusTaken_) StartStatusWrite(nowNs);
}

void Spi25Chip::RisingEdge(bool si, uint64_t nowNs) {
  ++bits_;
  if (phase_ == Phase::ReadOut || phase_ == Phase::StatusOut || phase_ == Phase::Finished) return;
  shift_ = static_cast<uint8_t>((shift_ << 1) | (si ? 1 : 0));
  if (bits_ % spi25::kByteBits == 0) ByteIn(shift_, nowNs);
}

void Spi25Chip::FallingEdge(uint64_t nowNs) {
  if (phase_ != Phase::ReadOut && phase_ != Phase::StatusOut) return;
  if (outBits_ == spi25::kByteBits) {
    if (phase_ == Phase::ReadOut) {
      outByte_ = params_.faults.Read(memory_, address_);
      address_ = (address_ + 1) % params_.info.sizeBytes;
    } else {
      outByte_ = Status(nowNs);
    }
    outBits_ = 0;
  }
  const bool bit = (outByte_ >> (spi25::kByteBits - 1 - outBits_)) & 1;
  out_ = bit ? Drive::High : Drive::Low;
  ++outBits_;
  // The busy bit goes out last: a 0 there tells the host the cycle is over.
  if (phase_ == Phase::StatusOut && outBits_ == spi25::kByteBits && !bit) cycle_.ShowedReady();
}

void Spi25Chip::ByteIn(uint8_t byte, uint64_t nowNs) {
  switch (phase_) {
    case Phase::Instruction:
      Decode(byte, nowNs);
      break;
    case Phase::Address:
      // Address bits above the memory's size are don't-care.
      address_ = ((address_ << spi25::kByteBits) | byte) % params_.info.sizeBytes;
      if (--addressBytes_ > 0) break;
      phase_ = (instruction_ & ~spi25::kInstructionA8) == spi25::kRead ? Phase::ReadOut
                                                                       : Phase::WriteData;
      break;
    case Phase::WriteData: {
      const uint32_t page = params_.pageBytes;
      const uint32_t base = address_ & ~(page - 1);
      pageLatch_[base | ((address_ + pageCount_) & (page - 1))] = byte;
      ++pageCount_;
      break;
    }
    case Phase::StatusData:
      if (!statusTaken_) statusValue_ = byte;
      statusTaken_ = true;
      break;
    default:
      break;
  }
}

void Spi25Chip::Decode(uint8_t instruction, uint64_t nowNs) {
  phase_ = Phase::Finished;
  // Only RDSR answers during a cycle.
  if (instruction != spi25::kRdsr && !cycle_.Admit(nowNs)) return;
  instruction_ = instruction;
  const uint8_t withoutA8 = instruction & ~spi25::kInstructionA8;
  if (instruction == spi25::kWrdi) {
    wel_ = false;
  } else if (instruction == spi25::kRdsr) {
    phase_ = Phase::StatusOut;
  } else if (instruction == spi25::kWrsr) {
    phase_ = Phase::StatusData;
  } else if (Wide() && (instruction == spi25::kRead || instruction == spi25::kWrite)) {
    address_ = 0;
    addressBytes_ = spi25::kWideAddressBytes;
    phase_ = Phase::Address;
  } else if (!Wide() && (withoutA8 == spi25::kRead || withoutA8 == spi25::kWrite)) {
    const bool a8 = (instruction & spi25::kInstructionA8) && params_.info.addressBit8InInstruction;
    // Bit 8 lands above the address byte still to come.
    address_ = a8 ? 1 : 0;
    addressBytes_ = spi25::kNarrowAddressBytes;
    phase_ = Phase::Address;
  }
  // WREN takes effect when CS rises; other bytes are no instruction.
}

bool Spi25Chip::Wide() const {
  return params_.info.spiAddressBytes == spi25::kWideAddressBytes;
}

// The small parts refuse every write while WP is low. On the parts with
// WPEN, WP guards only the status register, and only while WPEN is set.
bool Spi25Chip::MemoryWriteAllowed() const {
  return wel_ && (params_.info.statusHasWpen || last_.aux);
}

bool Spi25Chip::StatusWriteAllowed() const {
  if (!wel_) return false;
  if (!params_.info.statusHasWpen) return last_.aux;
  return !wpen_ || last_.aux;
}

bool Spi25Chip::Protected(uint32_t address) const {
  const uint32_t size = params_.info.sizeBytes;
  switch (blockProtect_) {
    case 1:
      return address >= size - size / 4;  // upper quarter
    case 2:
      return address >= size / 2;  // upper half
    case 3:
      return true;
    default:
      return false;
  }
}

void Spi25Chip::StartWrite(uint64_t nowNs) {
  if (!MemoryWriteAllowed()) return;
  std::vector<uint32_t> bytes;
  for (const auto& [address, value] : pageLatch_) {
    if (!Protected(address)) bytes.push_back(address);
  }
  // A WRITE wholly into protected bytes starts no cycle.
  if (bytes.empty()) return;
  if (params_.faults.writesIgnored) {
    bytes.clear();
  } else {
    for (uint32_t address : bytes) memory_[address] = pageLatch_[address];
  }
  StartCycle(nowNs, std::move(bytes));
}

void Spi25Chip::StartStatusWrite(uint64_t nowNs) {
  if (!StatusWriteAllowed()) return;
  if (!params_.faults.writesIgnored) {
    blockProtect_ = (statusValue_ >> spi25::kStatusBpShift) & spi25::kStatusBpLevelMask;
    if (params_.info.statusHasWpen) wpen_ = (statusValue_ & spi25::kStatusWpen) != 0;
  }
  StartCycle(nowNs, {});
}

void Spi25Chip::StartCycle(uint64_t nowNs, std::vector<uint32_t> bytes) {
  const uint64_t duration = params_.faults.neverReady ? kNeverNs : params_.writeCycleActualNs;
  cycle_.Start(nowNs, duration, params_.writeCycleNs, std::move(bytes));
}

}  // namespace lpt::sim
