#pragma once
// The model tests' own few lines of pin driving: register values written
// straight to a Socket, with the port's inversions spelled out here again
// (control bits 0, 1, 3 and status bit 7 inverted), apart from the program's
// line layer and from the socket's wiring table.
#include <cstdint>
#include <vector>

#include "sim/Datasheet.h"
#include "sim/Socket.h"

namespace lpt::sim::test {

class PinDriver {
 public:
  // Time between two line changes: far above every datasheet minimum.
  static constexpr uint64_t kStepNs = 1000;

  explicit PinDriver(Socket& socket) : socket_(socket) {}

  void Aux(bool high) { SetControl(0x01, !high); }
  void Sck(bool high) { SetControl(0x02, !high); }
  void Si(bool high) { SetControl(0x04, high); }
  void Cs(bool high) { SetControl(0x08, !high); }
  void Power(bool on) {
    socket_.WriteRegister(0, on ? 0xFF : 0x00);
    Wait(kStepNs);
  }
  // The chip's data-out level: status bit 7 reads 0 while the pin is high.
  bool So() { return (socket_.ReadRegister(1) & 0x80) == 0; }
  void Wait(uint64_t ns) { socket_.clock().AdvanceNs(ns); }
  void WaitMs(uint64_t ms) { Wait(ms * 1'000'000); }

  // All four inputs low, then the supply on.
  void PowerUp(bool auxHigh) {
    control_ = 0x0B;
    socket_.WriteRegister(2, control_);
    Aux(auxHigh);
    Power(true);
  }

  // SPI mode 0 with CS active low: one frame shifting out `bits` bits of
  // `bytes` (all of them by default), then reading `readBytes` bytes, each
  // bit sampled while SCK is low, before its rising edge.
  std::vector<uint8_t> Spi(const std::vector<uint8_t>& bytes, int readBytes = 0, int bits = -1) {
    constexpr int kByte = spi25::kByteBits;
    if (bits < 0) bits = static_cast<int>(bytes.size()) * kByte;
    Cs(false);
    for (int i = 0; i < bits; ++i) {
      Si((bytes[i / kByte] >> (kByte - 1 - i % kByte)) & 1);
      Pulse();
    }
    std::vector<uint8_t> in;
    for (int n = 0; n < readBytes; ++n) {
      uint8_t byte = 0;
      for (int i = 0; i < kByte; ++i) {
        byte = static_cast<uint8_t>((byte << 1) | (So() ? 1 : 0));
        Pulse();
      }
      in.push_back(byte);
    }
    Cs(true);
    return in;
  }

  // Microwire, CS active high: select, then `bits` bits of `value`, MSB
  // first, each taken at a rising edge; the clock is left low.
  void MwSelect() {
    Sck(false);
    Cs(true);
  }
  void MwBits(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      Si((value >> i) & 1);
      Pulse();
    }
  }
  // After a rising edge, while SCK is high.
  bool MwBitOut() {
    Sck(true);
    bool level = So();
    Sck(false);
    return level;
  }
  void Pulse() {
    Sck(true);
    Sck(false);
  }

 private:
  void SetControl(uint8_t mask, bool set) {
    control_ = set ? (control_ | mask) : (control_ & ~mask);
    socket_.WriteRegister(2, control_);
    Wait(kStepNs);
  }

  Socket& socket_;
  uint8_t control_ = 0x0B;
};

}  // namespace lpt::sim::test
