#pragma once
// The two-wire bus on the reference line layer: hard's 24-series lines, each
// change framed by the line layer's settling waits (every interval far
// above the datasheet's standard-mode minimums), for the reference path.
#include <cstdint>

#include "protocols/I2cBus.h"

namespace lpt {

class ReferenceI2cBus : public I2cBus {
 public:
  // After PowerOn: SCL and SDA high, WP high (protected).
  void Idle();

  void Start() override;
  void Stop() override;
  bool Send(uint8_t byte) override;
  uint8_t ReceiveBits() override;
  void Acknowledge(bool ack) override;
  bool SdaHigh() override;
  void ClockOnce() override;
  void SetWriteProtect(bool high) override;
  uint64_t NowNs() override;

 private:
  void Bit(bool level);
  bool sclHigh_ = false;
};

}  // namespace lpt
