#include <algorithm>
#include <stdexcept>

#include "session/FastChip.h"
#include "session/ProbeLines.h"

namespace lpt {

namespace {

// The engines made for the other family carry no part of their own: the
// probes use only frames whose shape they give themselves (no page, no
// write cycle, no geometry).
constexpr SpiPart kAnySpiPart{0, 1, 1, true, 0};
constexpr MicrowirePart kAnyMicrowirePart{{0, 8, 0}, 0, 0, 0};

// The select line that rests one family's chip selects the other family's:
// before one engine follows the other, the longest select minimum of both
// passes with the lines still.
uint64_t HandOverNs() {
  const LineTiming spi = SpiLineTiming(), microwire = MicrowireLineTiming();
  return std::max(
      {spi.selectInactiveNs, spi.selectHoldNs, microwire.selectInactiveNs, microwire.selectHoldNs});
}

}  // namespace

FastProbeLines::FastProbeLines(FastChip& chip)
    : chip_(chip), driving_(chip.spi() ? ChipFamily::Spi25 : ChipFamily::Microwire93) {}

FastProbeLines::~FastProbeLines() = default;

FastSpi& FastProbeLines::spi() {
  if (chip_.spi() == nullptr && !ownSpi_) {
    ownSpi_ = std::make_unique<FastSpi>(chip_.lines(), kAnySpiPart, chip_.profile().clockUs);
  }
  FastSpi& spi = chip_.spi() != nullptr ? *chip_.spi() : *ownSpi_;
  if (driving_ != ChipFamily::Spi25) {
    spi.TakeOver(HandOverNs());
    driving_ = ChipFamily::Spi25;
  }
  return spi;
}

FastMicrowire& FastProbeLines::microwire() {
  if (chip_.microwire() == nullptr && !ownMicrowire_) {
    ownMicrowire_ =
        std::make_unique<FastMicrowire>(chip_.lines(), kAnyMicrowirePart, chip_.profile().clockUs);
  }
  FastMicrowire& microwire = chip_.microwire() != nullptr ? *chip_.microwire() : *ownMicrowire_;
  if (driving_ != ChipFamily::Microwire93) {
    microwire.TakeOver(HandOverNs());
    driving_ = ChipFamily::Microwire93;
  }
  return microwire;
}

uint8_t FastProbeLines::SpiReadStatus() {
  return spi().ReadStatus();
}

void FastProbeLines::SpiWriteEnable() {
  spi().WriteEnable();
}

void FastProbeLines::SpiWriteDisable() {
  spi().WriteDisable();
}

std::vector<uint8_t> FastProbeLines::SpiRead(int addressBytes, uint32_t address, uint32_t count) {
  std::vector<uint8_t> bytes(count);
  spi().ReadFramed(addressBytes, address, bytes.data(), count);
  return bytes;
}

// The writes and the 93xx reads speak to the plan's own part: the engine
// made for the other family has none.
FastSpi& FastProbeLines::ownPartSpi() {
  if (chip_.spi() == nullptr) throw std::logic_error("a 25xx write on a 93xx session");
  return spi();
}

FastMicrowire& FastProbeLines::ownPartMicrowire() {
  if (chip_.microwire() == nullptr) throw std::logic_error("a 93xx access on a 25xx session");
  return microwire();
}

void FastProbeLines::ReleaseWriteProtect(bool released) {
  chip_.lines().Set(ProgrammerLine::Aux, released);
}

bool FastProbeLines::SpiWrite(int, uint32_t address, uint8_t value) {
  try {
    ownPartSpi().WritePage(address, &value, 1);
  } catch (const ChipStillBusy&) {
    return false;
  }
  return true;
}

std::vector<uint8_t> FastProbeLines::MicrowireRead(const MicrowireGeometry& geometry, uint32_t word,
                                                   uint32_t count) {
  std::vector<uint8_t> bytes(count * static_cast<uint32_t>(geometry.wordBits / 8));
  ownPartMicrowire().Read(word, bytes.data(), count);
  return bytes;
}

bool FastProbeLines::MicrowireWrite(const MicrowireGeometry&, uint32_t, uint32_t word,
                                    uint32_t value) {
  try {
    ownPartMicrowire().Write(word, value);
  } catch (const ChipStillBusy&) {
    return false;
  }
  return true;
}

void FastProbeLines::MicrowireEraseWriteEnable(bool enabled) {
  if (enabled) {
    ownPartMicrowire().EraseWriteEnable();
  } else {
    ownPartMicrowire().EraseWriteDisable();
  }
}

MicrowireBitsProbe FastProbeLines::MicrowireAddressBits(bool orgHigh, int mostBits) {
  FastMicrowire& engine = microwire();
  engine.SetOrganisation(orgHigh);
  const AddressBitsCount count = engine.CountAddressBits(mostBits);
  MicrowireBitsProbe probe;
  probe.addressBits = count.bits;
  probe.lowFromStart = count.lowFromStart;
  return probe;
}

void FastProbeLines::SetOrganisation(bool high) {
  // The line is the 25xx's WP too: set through whichever engine drives now.
  chip_.lines().Set(ProgrammerLine::Aux, high);
}

void FastProbeLines::RestFor(ChipFamily family) {
  if (family == ChipFamily::Spi25) {
    spi();
  } else {
    microwire();
  }
}

}  // namespace lpt
