#pragma once
// The model tests' own two-wire bus master: register values written straight
// to a Socket in its 24-series position, with the port's inversions spelled
// out here again (SCL on control bit 1 and WP on bit 0, inverted; SDA pulled
// low while control bit 2 is 0; SDA read back on status bit 7, inverted),
// apart from the program's line layer and protocols. Every wait is a
// parameter, so that a test can shorten one interval and see which rule the
// timing check names.
#include <cstdint>
#include <vector>

#include "sim/Socket.h"

namespace lpt::sim::test {

// The waits between the master's line changes, in nanoseconds; the defaults
// meet standard mode with room to spare.
struct BusWaits {
  uint64_t low = 5000;           // SCL low, fall to rise
  uint64_t high = 5000;          // SCL high, rise to fall
  uint64_t dataSetup = 1000;     // SDA set, then SCL rises (within low)
  uint64_t startSetup = 5000;    // SCL high, then SDA falls (repeated START)
  uint64_t startHold = 5000;     // SDA low, then SCL falls
  uint64_t stopSetup = 5000;     // SCL high, then SDA rises
  uint64_t busFree = 5000;       // after a STOP, before anything else
  uint64_t powerUp = 1'000'000;  // supply on, then the first START
  // Where SDA is sampled: this long into SCL high, or, when sampleInLow,
  // this long after SCL fell (before the chip's data is valid, if short).
  uint64_t sampleAfter = 2000;
  bool sampleInLow = false;
};

class I2cDriver {
 public:
  explicit I2cDriver(Socket& socket, BusWaits waits = {}) : socket_(socket), w_(waits) {
    socket_.SetWiring(SocketWiring::SocketTwoWire());
  }

  BusWaits& waits() { return w_; }

  // SCL and SDA high, WP as given, then the supply, then the power-up wait.
  void PowerUp(bool wpHigh = false) {
    control_ = 0x0B;  // every line low at the pins
    Scl(true);
    Sda(true);
    Wp(wpHigh);
    socket_.WriteRegister(0, 0xFF);
    Wait(w_.powerUp);
  }
  void PowerOff() { socket_.WriteRegister(0, 0x00); }

  void Scl(bool high) { SetControl(0x02, !high); }
  void Sda(bool high) { SetControl(0x04, high); }  // high lets SDA go
  void Wp(bool high) { SetControl(0x01, !high); }
  bool SdaLevel() { return (socket_.ReadRegister(1) & 0x80) == 0; }
  void Wait(uint64_t ns) { socket_.clock().AdvanceNs(ns); }

  // From the idle bus (both high) or, as a repeated START, from SCL low.
  void Start() {
    if (!sclHigh_) {
      Sda(true);
      Wait(w_.low);
      Scl(true);
      Wait(w_.startSetup);
    }
    Sda(false);
    Wait(w_.startHold);
    Scl(false);
    Wait(w_.low - w_.dataSetup);
  }
  void Stop() {
    Sda(false);
    Wait(w_.dataSetup);
    Scl(true);
    Wait(w_.stopSetup);
    Sda(true);
    Wait(w_.busFree);
  }
  // One clock with SDA at level (or let go); returns SDA as sampled.
  bool Bit(bool level) {
    bool sampled = true;
    // low - dataSetup after the last fall, where the chip moved its bit.
    if (w_.sampleInLow) sampled = SdaLevel();
    Sda(level);
    Wait(w_.dataSetup);
    Scl(true);
    if (!w_.sampleInLow) {
      Wait(w_.sampleAfter);
      sampled = SdaLevel();
      Wait(w_.high - w_.sampleAfter);
    } else {
      Wait(w_.high);
    }
    Scl(false);
    Wait(w_.low - w_.dataSetup);
    return sampled;
  }
  // Eight bits out, SDA let go on the ninth clock: true when the chip
  // acknowledged.
  bool Send(uint8_t byte) {
    for (int i = 7; i >= 0; --i) Bit((byte >> i) & 1);
    return !Bit(true);
  }
  // Eight bits in, then ACK (SDA low) or NACK on the ninth clock.
  uint8_t Receive(bool ack) {
    uint8_t byte = 0;
    for (int i = 0; i < 8; ++i) byte = static_cast<uint8_t>((byte << 1) | (Bit(true) ? 1 : 0));
    Bit(!ack);
    return byte;
  }

  // START, the bytes while each is acknowledged, STOP; true when all were.
  bool WriteFrame(const std::vector<uint8_t>& bytes) {
    Start();
    bool acked = true;
    for (uint8_t byte : bytes) {
      if (!(acked = Send(byte))) break;
    }
    Stop();
    return acked;
  }
  // START, the write bytes (control and address), repeated START, the read
  // control byte, count bytes in (ACK each but the last), STOP. Empty when a
  // byte went unacknowledged.
  std::vector<uint8_t> ReadFrame(const std::vector<uint8_t>& setAddress, uint8_t readControl,
                                 int count) {
    Start();
    for (uint8_t byte : setAddress) {
      if (!Send(byte)) {
        Stop();
        return {};
      }
    }
    if (!setAddress.empty()) Start();
    if (!Send(readControl)) {
      Stop();
      return {};
    }
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(Receive(i + 1 < count));
    Stop();
    return bytes;
  }

 private:
  void SetControl(uint8_t mask, bool set) {
    control_ = set ? (control_ | mask) : (control_ & ~mask);
    socket_.WriteRegister(2, control_);
    if (mask == 0x02) sclHigh_ = !set;
  }

  Socket& socket_;
  BusWaits w_;
  uint8_t control_ = 0x0B;
  bool sclHigh_ = false;
};

}  // namespace lpt::sim::test
