#include "hardware/SpiInstructions.h"
#include "hardware/hard.h"
#include "protocols/MicrowireInstructions.h"
#include "protocols/lib93.h"
#include "session/ProbeLines.h"

namespace lpt {

uint8_t ReferenceProbeLines::SpiReadStatus() {
  return lpt::SpiReadStatus();
}

void ReferenceProbeLines::SpiWriteEnable() {
  lpt::SpiWriteEnable();
}

void ReferenceProbeLines::SpiWriteDisable() {
  // A frame of its own, without hard's pause after WRDI: that pause guards
  // a WP change that does not follow here.
  SetSelect(false);
  SpiSendByte(kSpiWriteDisable);
  SetSelect(true);
}

std::vector<uint8_t> ReferenceProbeLines::SpiRead(int addressBytes, uint32_t address,
                                                  uint32_t count) {
  const int32_t kept = SpiAddressBytes;
  SpiAddressBytes = addressBytes;
  std::vector<uint8_t> bytes(count);
  lpt::SpiRead(bytes.data(), static_cast<int32_t>(address), static_cast<int32_t>(count));
  SpiAddressBytes = kept;
  return bytes;
}

MicrowireBitsProbe ReferenceProbeLines::MicrowireAddressBits(bool orgHigh, int mostBits) {
  MicrowireBitsProbe probe;
  SetSelect(false);
  SetAuxLine(orgHigh);
  MwStart();
  MwSendBits(kMwReadOpcode, kMwOpcodeBits);
  // Clock high after the opcode: a chip's data-out still floats here.
  probe.lowFromStart = !ReadDataIn();
  if (!probe.lowFromStart) {
    for (int bits = 1; bits <= mostBits; ++bits) {
      SetClock(false);
      SetDataOut(false);
      SetClock(true);
      if (!ReadDataIn()) {
        probe.addressBits = bits;
        break;
      }
    }
  }
  // The READ ends here, its data unread.
  SetClock(false);
  SetSelect(false);
  return probe;
}

void ReferenceProbeLines::SetOrganisation(bool high) {
  SetAuxLine(high);
}

void ReferenceProbeLines::RestFor(ChipFamily family) {
  SetSelect(family == ChipFamily::Spi25);
}

I2cBus& ReferenceProbeLines::TwoWire() {
  if (!i2cIdle_) i2c_.Idle();
  i2cIdle_ = true;
  return i2c_;
}

}  // namespace lpt
