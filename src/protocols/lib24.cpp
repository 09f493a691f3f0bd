/*
 * Bit-bangs two-wire start, stop and byte transfers by ordering SDA and SCL changes, since SDA
 * moving while SCL is high signals a start or stop. sclHigh_ tells the next call whether the clock
 * must first be lowered.
 */
#include "protocols/lib24.h"

#include "hardware/TimeSource.h"
#include "hardware/hard.h"

namespace lpt {

namespace {

constexpr int kByteBits = 8;
constexpr uint64_t kNsPerMs = 1'000'000;

}  // namespace

void ReferenceI2cBus::Idle() {
  SetWriteProtectPin(true);
  SetSda(true);
  SetScl(true);
  sclHigh_ = true;
}

void ReferenceI2cBus::Start() {
  // After a byte the clock is low, so data rises first and this repeated start produces no stop
  // condition.
  if (!sclHigh_) {
    SetSda(true);
    SetScl(true);
  } else {
    SetSda(true);
  }
  SetSda(false);
  SetScl(false);
  sclHigh_ = false;
}

void ReferenceI2cBus::Stop() {
  if (sclHigh_) SetScl(false);
  SetSda(false);
  SetScl(true);
  SetSda(true);
  sclHigh_ = true;
}

void ReferenceI2cBus::Bit(bool level) {
  SetSda(level);
  SetScl(true);
  SetScl(false);
}

bool ReferenceI2cBus::Send(uint8_t byte) {
  if (sclHigh_) SetScl(false);
  sclHigh_ = false;
  for (int i = kByteBits - 1; i >= 0; --i) Bit((byte >> i) & 1);
  // Releasing SDA lets the chip pull it low during the ninth clock as its acknowledge.
  SetSda(true);
  SetScl(true);
  const bool ack = !ReadSda();
  SetScl(false);
  return ack;
}

uint8_t ReferenceI2cBus::ReceiveBits() {
  if (sclHigh_) SetScl(false);
  sclHigh_ = false;
  SetSda(true);
  uint8_t byte = 0;
  for (int i = 0; i < kByteBits; ++i) {
    SetScl(true);
    byte = static_cast<uint8_t>((byte << 1) | (ReadSda() ? 1 : 0));
    SetScl(false);
  }
  return byte;
}

void ReferenceI2cBus::Acknowledge(bool ack) {
  Bit(!ack);
  SetSda(true);
}

bool ReferenceI2cBus::SdaHigh() {
  SetSda(true);
  return ReadSda();
}

void ReferenceI2cBus::ClockOnce() {
  if (sclHigh_) SetScl(false);
  Bit(true);
  sclHigh_ = false;
}

void ReferenceI2cBus::SetWriteProtect(bool high) {
  SetWriteProtectPin(high);
}

uint64_t ReferenceI2cBus::NowNs() {
  // Widened before multiplying: 5000 ms gives 5,000,000,000 ns, too large for 32 bits.
  return uint64_t{CurrentTime().TickCount()} * kNsPerMs;
}

}  // namespace lpt
