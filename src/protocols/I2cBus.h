#pragma once
// The two-wire bus as the 24-series protocol drives it, on either line
// layer: the reference one (hard's 24-series lines with the window's
// settling waits, lib24) or the fast path's (FastI2c on the timed-edge
// engine). The protocol (I2cEeprom) is written once over this face.
#include <cstdint>

namespace lpt {

class I2cBus {
 public:
  virtual ~I2cBus() = default;

  // START from an idle bus, or a repeated START where SCL is low (inside a
  // frame, after bus recovery). Leaves SCL low.
  virtual void Start() = 0;
  // SDA low, SCL high, SDA let go: the bus is idle after it.
  virtual void Stop() = 0;
  // Eight bits out, most significant first, and the ninth clock with SDA
  // let go: true when the chip held SDA low there (ACK).
  virtual bool Send(uint8_t byte) = 0;
  // Eight bits in; then the ninth clock with SDA low (ack) or let go (NACK),
  // which may be decided on the byte.
  virtual uint8_t ReceiveBits() = 0;
  virtual void Acknowledge(bool ack) = 0;
  uint8_t Receive(bool ack) {
    const uint8_t byte = ReceiveBits();
    Acknowledge(ack);
    return byte;
  }
  // SDA as it reads now with the host letting it go.
  virtual bool SdaHigh() = 0;
  // One SCL pulse with SDA let go, SCL low after it.
  virtual void ClockOnce() = 0;
  // The WP pin: high protects the memory.
  virtual void SetWriteProtect(bool high) = 0;
  // A clock for the ACK poll's timeout, in nanoseconds.
  virtual uint64_t NowNs() = 0;
};

}  // namespace lpt
