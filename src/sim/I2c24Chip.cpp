#include "sim/I2c24Chip.h"

#include "sim/Datasheet.h"

namespace lpt::sim {

namespace {

constexpr int kLastDataClock = i2c24::kByteBits;  // the eighth: the byte is complete after it
constexpr uint8_t kTopBit = 0x80;

}  // namespace

I2c24Params DefaultI2c24Params(const ChipInfo& info) {
  const uint64_t twrNs = info.twcMaxMs * kNsPerMs;
  return {.info = info,
          .writeCycleNs = twrNs,
          .writeCycleActualNs = twrNs,
          .pageBytes = info.pageBytes};
}

I2c24Chip::I2c24Chip(const I2c24Params& params)
    : params_(params), memory_(params.info.sizeBytes, 0xFF) {}

void I2c24Chip::Settle(uint64_t nowNs) {
  cycle_.Settle(nowNs);
}

bool I2c24Chip::busy(uint64_t nowNs) {
  Settle(nowNs);
  return cycle_.running();
}

Drive I2c24Chip::Output(uint64_t nowNs) {
  Settle(nowNs);
  return drive_;
}

void I2c24Chip::Update(const Pins& pins, uint64_t nowNs) {
  Settle(nowNs);
  const Pins before = last_;
  last_ = pins;
  if (pins.vcc != before.vcc) {
    if (pins.vcc) {
      PowerUp();
    } else {
      cycle_.Interrupt(memory_);
      drive_ = Drive::HighZ;
      phase_ = Phase::Idle;
    }
    return;
  }
  if (!pins.vcc) return;
  // The bus level: the host's line and the chip's own pull together.
  const bool held = drive_ == Drive::Low;
  const bool sdaBefore = before.si && !held, sdaNow = pins.si && !held;
  if (before.sck && pins.sck && sdaBefore != sdaNow) {
    if (sdaNow) {
      Stop(nowNs);
    } else {
      Start();
    }
    return;
  }
  if (!before.sck && pins.sck) Rise(sdaNow);
  if (before.sck && !pins.sck) Fall(nowNs);
}

void I2c24Chip::PowerUp() {
  phase_ = Phase::Idle;
  drive_ = Drive::HighZ;
  counter_ = 0;
  clocks_ = 0;
  readAfterAck_ = false;
  if (params_.holdsSdaAtPowerUp) {
    phase_ = Phase::ReadOut;
    outByte_ = 0x00;
    drive_ = Drive::Low;
  }
}

void I2c24Chip::Start() {
  drive_ = Drive::HighZ;
  clocks_ = 0;
  shift_ = 0;
  readAfterAck_ = false;
  pageLatch_.clear();
  written_ = 0;
  // While its write cycle runs the chip acknowledges nothing.
  phase_ = cycle_.running() ? Phase::Ignore : Phase::Control;
}

void I2c24Chip::Stop(uint64_t nowNs) {
  // Only a STOP between whole bytes starts the cycle (the SCL rise that
  // comes before it is the one clock of the next byte); one later inside a
  // byte drops the page write.
  if (phase_ == Phase::WriteData && written_ > 0 && clocks_ <= 1) StartWrite(nowNs);
  phase_ = Phase::Idle;
  drive_ = Drive::HighZ;
}

void I2c24Chip::Rise(bool sda) {
  switch (phase_) {
    case Phase::Control:
    case Phase::Address:
    case Phase::WriteData:
      if (clocks_ < kLastDataClock) shift_ = static_cast<uint8_t>((shift_ << 1) | (sda ? 1 : 0));
      if (clocks_ < i2c24::kAckClock) ++clocks_;
      break;
    case Phase::ReadOut:
      if (clocks_ < i2c24::kAckClock) ++clocks_;
      // The host pulls SDA low for more.
      if (clocks_ == i2c24::kAckClock) hostAcked_ = !sda;
      break;
    case Phase::Idle:
    case Phase::Ignore:
      break;
  }
}

void I2c24Chip::Fall(uint64_t nowNs) {
  if (phase_ == Phase::Idle || phase_ == Phase::Ignore) return;
  if (phase_ == Phase::ReadOut) {
    if (clocks_ > 0 && clocks_ < kLastDataClock) {
      drive_ = (outByte_ << clocks_) & kTopBit ? Drive::HighZ : Drive::Low;
    } else if (clocks_ == kLastDataClock) {
      drive_ = Drive::HighZ;  // the host's acknowledge
    } else if (clocks_ == i2c24::kAckClock) {
      if (hostAcked_) {
        clocks_ = 0;
        LoadReadByte();
      } else {
        phase_ = Phase::Ignore;
        drive_ = Drive::HighZ;
      }
    }
    return;
  }
  if (clocks_ == kLastDataClock) {
    if (ByteIn(shift_, nowNs)) {
      drive_ = Drive::Low;
    } else {
      phase_ = Phase::Ignore;
      drive_ = Drive::HighZ;
    }
    return;
  }
  if (clocks_ == i2c24::kAckClock) {
    drive_ = Drive::HighZ;
    clocks_ = 0;
    shift_ = 0;
    if (readAfterAck_) {
      readAfterAck_ = false;
      phase_ = Phase::ReadOut;
      LoadReadByte();
    }
  }
}

bool I2c24Chip::ByteIn(uint8_t byte, uint64_t nowNs) {
  const uint32_t size = params_.info.sizeBytes;
  switch (phase_) {
    case Phase::Control:
      return ControlByte(byte, nowNs);
    case Phase::Address:
      counter_ = (counter_ << i2c24::kByteBits) | byte;
      if (--addressBytes_ == 0) {
        // Address bits above the memory's size are don't-care.
        counter_ %= size;
        writeStart_ = counter_;
        written_ = 0;
        phase_ = Phase::WriteData;
      }
      return true;
    case Phase::WriteData: {
      const uint32_t page = params_.pageBytes;
      const uint32_t base = writeStart_ & ~(page - 1);
      pageLatch_[base | ((writeStart_ + written_) & (page - 1))] = byte;
      ++written_;
      return true;
    }
    default:
      return false;
  }
}

bool I2c24Chip::ControlByte(uint8_t byte, uint64_t) {
  if ((byte & i2c24::kControlCodeMask) != i2c24::kControlCode) return false;
  const uint8_t select = (byte >> i2c24::kControlSelectShift) & i2c24::kControlSelectMask;
  const uint8_t blockMask = static_cast<uint8_t>((1u << params_.info.i2cBlockBits) - 1);
  const uint8_t pinMask = i2c24::kControlSelectMask & ~blockMask;
  if (!params_.pinsUnconnected && (select & pinMask) != (params_.addressPins & pinMask)) {
    return false;
  }
  if (byte & i2c24::kControlRead) {
    // A current-address read: from the counter, whatever block bits it carries.
    readAfterAck_ = true;
    return true;
  }
  // The block bits are the address's top bits, above the address byte.
  counter_ = select & blockMask;
  addressBytes_ = params_.info.i2cAddressBytes;
  phase_ = Phase::Address;
  return true;
}

void I2c24Chip::LoadReadByte() {
  outByte_ = params_.faults.Read(memory_, counter_);
  counter_ = (counter_ + 1) % params_.info.sizeBytes;
  drive_ = outByte_ & kTopBit ? Drive::HighZ : Drive::Low;
}

void I2c24Chip::StartWrite(uint64_t nowNs) {
  const uint32_t page = params_.pageBytes;
  const uint32_t base = writeStart_ & ~(page - 1);
  // The counter follows the last byte taken, within the page.
  counter_ = base | ((writeStart_ + written_) & (page - 1));
  // WP high: acknowledged, and no cycle.
  if (last_.aux) return;
  std::vector<uint32_t> bytes;
  if (!params_.faults.writesIgnored) {
    for (const auto& [address, value] : pageLatch_) {
      memory_[address] = value;
      bytes.push_back(address);
    }
  }
  const uint64_t duration = params_.faults.neverReady ? kNeverNs : params_.writeCycleActualNs;
  cycle_.Start(nowNs, duration, params_.writeCycleNs, std::move(bytes));
}

}  // namespace lpt::sim
