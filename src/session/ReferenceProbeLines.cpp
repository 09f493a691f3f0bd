#include "hardware/SpiInstructions.h"
#include "hardware/TimeSource.h"
#include "hardware/hard.h"
#include "protocols/MicrowireInstructions.h"
#include "protocols/lib93.h"
#include "session/ProbeLines.h"

namespace lpt {

namespace {

// How long a write waits for a chip slower than its datasheet, after the
// datasheet's cycle time, before it counts the chip as never ready.
constexpr int kBusyPolls = 100;
constexpr uint32_t kBusyPollMs = 1;

}  // namespace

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

void ReferenceProbeLines::ReleaseWriteProtect(bool released) {
  SetAuxLine(released);
}

// hard's WRITE pauses for the datasheet's cycle time; a slower chip is
// waited for on its busy bit, so that no other instruction reaches it busy.
bool ReferenceProbeLines::SpiWrite(int addressBytes, uint32_t address, uint8_t value) {
  const int32_t kept = SpiAddressBytes;
  SpiAddressBytes = addressBytes;
  lpt::SpiWriteEnable();
  SpiWriteByte(value, static_cast<int32_t>(address));
  SpiAddressBytes = kept;
  for (int polls = 0; polls < kBusyPolls; ++polls) {
    if ((lpt::SpiReadStatus() & kSpiStatusBusy) == 0) return true;
    Sleep(kBusyPollMs);
  }
  return (lpt::SpiReadStatus() & kSpiStatusBusy) == 0;
}

std::vector<uint8_t> ReferenceProbeLines::MicrowireRead(const MicrowireGeometry& geometry,
                                                        uint32_t word, uint32_t count) {
  MwAddressBits = geometry.addressBits;
  MwWordBits = geometry.wordBits;
  SetAuxLine(geometry.wordBits == 16);
  std::vector<uint8_t> bytes(count * static_cast<uint32_t>(geometry.wordBits / 8));
  MwRead(word, static_cast<int32_t>(count), bytes.data());
  return bytes;
}

// lib93's WRITE polls with clock pulses, which a chip may take as a start
// bit: here the cycle is waited out (the datasheet maximum), then the
// ready state looked at with select alone.
bool ReferenceProbeLines::MicrowireWrite(const MicrowireGeometry& geometry, uint32_t cycleMs,
                                         uint32_t word, uint32_t value) {
  MwAddressBits = geometry.addressBits;
  MwWordBits = geometry.wordBits;
  SetAuxLine(geometry.wordBits == 16);
  MwStart();
  MwSendBits(kMwWriteOpcode, kMwOpcodeBits);
  MwSendBits(word, MwAddressBits);
  MwSendBits(value, MwWordBits);
  SetClock(false);
  SetDataOut(false);
  SetSelect(false);  // the falling select starts the cycle
  Sleep(cycleMs);
  SetSelect(true);
  bool ready = ReadDataIn();
  for (int polls = 0; polls < kBusyPolls && !ready; ++polls) {
    Sleep(kBusyPollMs);
    ready = ReadDataIn();
  }
  SetSelect(false);
  return ready;
}

void ReferenceProbeLines::MicrowireEraseWriteEnable(bool enabled) {
  if (enabled) {
    MwEraseWriteEnable();
  } else {
    MwEraseWriteDisable();
  }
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

}  // namespace lpt
