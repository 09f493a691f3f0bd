#pragma once
// The two-wire bus on the fast path's timed-edge engine (TimedEdges over
// FastLines): every interval at the datasheet minimum of standard mode
// (100 kHz, every part) or fast mode (400 kHz, for the parts that take it)
// at the port's access cost. Its lines are an adapter's two-wire ones
// (hardware/LineMap.h, TwoWirePosition): the engine's clock line is SCL,
// its data line pulls SDA through the open-drain stage and its sample
// reads SDA back at the chip.
// A frame's edges are SDA moving while SCL is high: START and STOP.
#include <cstdint>

#include "hardware/FastLines.h"
#include "protocols/I2cBus.h"
#include "protocols/TimedEdges.h"

namespace lpt {

enum class I2cSpeed { Standard, Fast };

// The datasheet minimums of the bus, in nanoseconds. "Select" set-up is
// the START hold, its hold the STOP set-up, its inactive time the bus free
// time; the START set-up before a repeated START is I2cStartSetupNs.
LineTiming I2cLineTiming(I2cSpeed speed);
uint64_t I2cStartSetupNs(I2cSpeed speed);

class FastI2c : public I2cBus {
 public:
  // halfPeriodUs: a longer clock half period than the minimum, 0 for none.
  FastI2c(FastLines& lines, I2cSpeed speed, uint32_t halfPeriodUs = 0);

  // Supply on with SCL and SDA high and WP high (protected), settled for
  // the first START; and every line low, then the supply off.
  void PowerUp();
  void PowerDown();

  void Start() override;
  void Stop() override;
  bool Send(uint8_t byte) override;
  uint8_t ReceiveBits() override;
  void Acknowledge(bool ack) override;
  bool SdaHigh() override;
  void ClockOnce() override;
  void SetWriteProtect(bool high) override;
  uint64_t NowNs() override { return lines_.now(); }

 private:
  void ClockLow();
  bool SclHigh() const;

  FastLines& lines_;
  uint64_t startSetupNs_;
  TimedEdges edges_;
};

}  // namespace lpt
