#pragma once
// The few bus steps the probes before a command and detect take, on either
// line layer: the reference one (hard, lib93: the window's timing) or the
// fast path's (FastSpi, FastMicrowire at the port's access cost). The
// probes and their findings are the same on both; only the timing differs.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "chips/Catalogue.h"

namespace lpt {

class FastChip;
class FastLines;
class FastMicrowire;
class FastSpi;

// The number of address bits a 93xx expects at one ORG level.
struct MicrowireBitsProbe {
  std::optional<int> addressBits;  // where the dummy 0 came; empty: DO stayed high
  bool lowFromStart = false;       // DO was low before any address bit: held low
};

class ProbeLines {
 public:
  virtual ~ProbeLines() = default;

  // 25xx frames, each with select back inactive after it.
  virtual uint8_t SpiReadStatus() = 0;
  virtual void SpiWriteEnable() = 0;
  // No pause after it: WRDI starts no write cycle.
  virtual void SpiWriteDisable() = 0;
  // One READ from address framed with addressBytes address bytes (1: bit 8
  // rides in the instruction).
  virtual std::vector<uint8_t> SpiRead(int addressBytes, uint32_t address, uint32_t count) = 0;

  // The WP line: high lets a 25xx take writes.
  virtual void ReleaseWriteProtect(bool released) = 0;
  // WREN, then one WRITE of value at address framed as SpiRead frames it,
  // its cycle waited out on the busy bit. False where the chip still shows
  // busy once that wait runs out: nothing more may go to it then.
  virtual bool SpiWrite(int addressBytes, uint32_t address, uint8_t value) = 0;

  // 93xx in the organisation of geometry (ORG set to match): words from
  // word, low byte first in x16; and one WRITE with its cycle waited out
  // (cycleMs, the datasheet maximum, at the least), false as SpiWrite.
  // Writes need EWEN first; EWDS ends them.
  virtual std::vector<uint8_t> MicrowireRead(const MicrowireGeometry& geometry, uint32_t word,
                                             uint32_t count) = 0;
  virtual bool MicrowireWrite(const MicrowireGeometry& geometry, uint32_t cycleMs, uint32_t word,
                              uint32_t value) = 0;
  virtual void MicrowireEraseWriteEnable(bool enabled) = 0;

  // 93xx: with ORG at orgHigh, a READ's opcode, then address zeros one at a
  // time (at most mostBits) until the chip drives its dummy 0. Leaves the
  // chip deselected, the clock low and ORG at orgHigh.
  virtual MicrowireBitsProbe MicrowireAddressBits(bool orgHigh, int mostBits) = 0;
  virtual void SetOrganisation(bool high) = 0;

  // Select at the family's rest level (25xx high, 93xx low), before its
  // frames follow another family's.
  virtual void RestFor(ChipFamily family) = 0;
};

// hard and lib93, as the window drives them.
class ReferenceProbeLines : public ProbeLines {
 public:
  uint8_t SpiReadStatus() override;
  void SpiWriteEnable() override;
  void SpiWriteDisable() override;
  std::vector<uint8_t> SpiRead(int addressBytes, uint32_t address, uint32_t count) override;
  void ReleaseWriteProtect(bool released) override;
  bool SpiWrite(int addressBytes, uint32_t address, uint8_t value) override;
  std::vector<uint8_t> MicrowireRead(const MicrowireGeometry& geometry, uint32_t word,
                                     uint32_t count) override;
  bool MicrowireWrite(const MicrowireGeometry& geometry, uint32_t cycleMs, uint32_t word,
                      uint32_t value) override;
  void MicrowireEraseWriteEnable(bool enabled) override;
  MicrowireBitsProbe MicrowireAddressBits(bool orgHigh, int mostBits) override;
  void SetOrganisation(bool high) override;
  void RestFor(ChipFamily family) override;
};

// The session's fast face. The plan's family speaks through the session's
// own engine; the other family (asked only when nothing answers) through
// one made here on the same lines, which reads no memory and writes
// nothing. The writes and the 93xx reads go to the plan's part as its
// engine frames them (their framing arguments are the reference face's). Whichever engine follows
// the other takes the lines over, so every minimum holds across the change.
class FastProbeLines : public ProbeLines {
 public:
  explicit FastProbeLines(FastChip& chip);
  ~FastProbeLines() override;

  uint8_t SpiReadStatus() override;
  void SpiWriteEnable() override;
  void SpiWriteDisable() override;
  std::vector<uint8_t> SpiRead(int addressBytes, uint32_t address, uint32_t count) override;
  void ReleaseWriteProtect(bool released) override;
  bool SpiWrite(int addressBytes, uint32_t address, uint8_t value) override;
  std::vector<uint8_t> MicrowireRead(const MicrowireGeometry& geometry, uint32_t word,
                                     uint32_t count) override;
  bool MicrowireWrite(const MicrowireGeometry& geometry, uint32_t cycleMs, uint32_t word,
                      uint32_t value) override;
  void MicrowireEraseWriteEnable(bool enabled) override;
  MicrowireBitsProbe MicrowireAddressBits(bool orgHigh, int mostBits) override;
  void SetOrganisation(bool high) override;
  void RestFor(ChipFamily family) override;

 private:
  FastSpi& spi();
  FastMicrowire& microwire();
  FastSpi& ownPartSpi();
  FastMicrowire& ownPartMicrowire();

  FastChip& chip_;
  std::unique_ptr<FastSpi> ownSpi_;
  std::unique_ptr<FastMicrowire> ownMicrowire_;
  ChipFamily driving_;
};

}  // namespace lpt
