#include "protocols/FastI2c.h"

#include <algorithm>

namespace lpt {

namespace {

// The engine's lines on a two-wire map (TwoWirePosition): the clock line
// is SCL, the data line SDA's pull (high lets SDA go), aux WP; the sample
// reads SDA back.
constexpr ProgrammerLine kScl = EngineLineOf(I2cSignal::Scl);
constexpr ProgrammerLine kSda = EngineLineOf(I2cSignal::SdaPull);
constexpr ProgrammerLine kWp = EngineLineOf(I2cSignal::Wp);
static_assert(EngineLineOf(I2cSignal::SdaSense) == ProgrammerLine::DataIn,
              "the engine samples the chip's output on its data-in line");

constexpr int kByteBits = 8;

// Standard mode (100 kHz, every part) and fast mode (400 kHz), 4.5 to 5.5 V.
struct BusMinimums {
  uint64_t sclLowNs, sclHighNs, startSetupNs, startHoldNs, dataSetupNs, stopSetupNs, busFreeNs,
      dataValidNs;
};
constexpr BusMinimums kStandard{4700, 4000, 4700, 4000, 250, 4000, 4700, 3500};
constexpr BusMinimums kFast{1300, 600, 600, 600, 100, 600, 1300, 900};
// The data hold after SCL falls is 0: the host moves SDA after the fall.
constexpr uint64_t kDataHoldNs = 0;

const BusMinimums& MinimumsOf(I2cSpeed speed) {
  return speed == I2cSpeed::Fast ? kFast : kStandard;
}

}  // namespace

LineTiming I2cLineTiming(I2cSpeed speed) {
  const BusMinimums& m = MinimumsOf(speed);
  return {m.sclHighNs, m.sclLowNs,    m.startHoldNs, m.stopSetupNs,
          m.busFreeNs, m.dataSetupNs, kDataHoldNs,   m.dataValidNs};
}

uint64_t I2cStartSetupNs(I2cSpeed speed) {
  return MinimumsOf(speed).startSetupNs;
}

FastI2c::FastI2c(FastLines& lines, I2cSpeed speed, uint32_t halfPeriodUs)
    : lines_(lines),
      startSetupNs_(I2cStartSetupNs(speed)),
      edges_(lines, WithHalfPeriod(I2cLineTiming(speed), halfPeriodUs)) {}

void FastI2c::PowerUp() {
  // SDA is let go first and SCL rises after it, each in a change of its
  // own: together they could look like a STOP half made.
  edges_.PowerUp({{kSda, true}, {kWp, true}});
  edges_.Rise();
}

void FastI2c::PowerDown() {
  lines_.PowerDown();
}

bool FastI2c::SclHigh() const {
  return lines_.Level(kScl);
}

void FastI2c::ClockLow() {
  if (SclHigh()) edges_.Fall();
}

void FastI2c::Start() {
  // A repeated START: SDA let go while SCL is low, then SCL up.
  if (!SclHigh()) {
    edges_.SetData(true);
    edges_.Rise();
  }
  // SDA falls with SCL high for the set-up time, after the bus free time;
  // SCL falls after the hold.
  lines_.WaitSince(edges_.riseNs(), startSetupNs_);
  edges_.BeginFrame({{kSda, false}});
  edges_.Fall();
}

void FastI2c::Stop() {
  ClockLow();
  edges_.SetData(false);
  edges_.Rise();
  edges_.EndFrame({{kSda, true}});
}

bool FastI2c::Send(uint8_t byte) {
  ClockLow();
  for (int i = kByteBits - 1; i >= 0; --i) {
    edges_.SetData((byte >> i) & 1);
    edges_.Rise();
    edges_.Fall();
  }
  edges_.SetData(true);
  // The chip pulls SDA after the eighth fall; it is valid by this sample.
  const bool ack = !edges_.SampleAfterFall();
  edges_.Rise();
  edges_.Fall();
  return ack;
}

uint8_t FastI2c::ReceiveBits() {
  ClockLow();
  edges_.SetData(true);
  uint8_t byte = 0;
  for (int i = 0; i < kByteBits; ++i) {
    byte = static_cast<uint8_t>((byte << 1) | (edges_.SampleAfterFall() ? 1 : 0));
    edges_.Rise();
    edges_.Fall();
  }
  return byte;
}

void FastI2c::Acknowledge(bool ack) {
  edges_.SetData(!ack);
  edges_.Rise();
  edges_.Fall();
  // The chip drives the next byte's first bit from this fall on.
  edges_.SetData(true);
}

bool FastI2c::SdaHigh() {
  edges_.SetData(true);
  return edges_.SampleAfterFall();
}

void FastI2c::ClockOnce() {
  ClockLow();
  edges_.SetData(true);
  edges_.Rise();
  edges_.Fall();
}

void FastI2c::SetWriteProtect(bool high) {
  lines_.Set(kWp, high);
}

}  // namespace lpt
