#pragma once
// The 93-series Microwire instruction set on the fast path's timed-edge
// engine (TimedEdges over FastLines): every interval at the datasheet
// minimum for the port's access cost, sequential reads in one instruction,
// and after each programming instruction a ready/busy poll that never
// clocks: select low for the minimum, select high, then the chip's data out
// sampled until it shows ready. The reference path (lib93) stays as it is;
// both drive the same wiring.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chips/Catalogue.h"
#include "hardware/FastLines.h"
#include "protocols/TimedEdges.h"

namespace lpt {

// The datasheet minimums of the 93-series at 4.5 to 5.5 V, in nanoseconds.
LineTiming MicrowireLineTiming();

// A 93-series part in one organisation, as the fast path needs it.
struct MicrowirePart {
  MicrowireGeometry geometry;
  // Datasheet maxima of the self-timed cycles.
  uint32_t twcMaxMs;    // WRITE
  uint32_t teralMaxMs;  // ERAL
  uint32_t twralMaxMs;  // WRAL
};
MicrowirePart MicrowirePartOf(const ChipInfo& chip, int wordBits);

// What a READ's address bits showed (CountAddressBits).
struct AddressBitsCount {
  bool lowFromStart = false;  // data-out low before any address bit: held low
  std::optional<int> bits;    // where the dummy 0 came; empty: data-out stayed high
};

class FastMicrowire {
 public:
  // halfPeriodUs: a longer clock half period than the minimum, 0 for none.
  FastMicrowire(FastLines& lines, const MicrowirePart& part, uint32_t halfPeriodUs = 0);

  // Supply on, deselected, ORG for the organisation, settled for the first
  // instruction; and every line low, then the supply off.
  void PowerUp();
  void PowerDown();

  // One READ instruction: Begin, any number of ReadWords (the chip goes on
  // with the next word and wraps at the end), End. Words are stored one
  // byte each (x8) or two, low byte first (x16). Begin samples the dummy 0
  // a chip sends before its data: false when the line read high there (no
  // chip drives it).
  bool BeginRead(uint32_t word);
  void ReadWords(uint8_t* out, uint32_t count);
  void EndRead() { EndInstruction(); }
  void Read(uint32_t word, uint8_t* out, uint32_t count);

  void EraseWriteEnable();
  void EraseWriteDisable();
  // Each with its ready poll; ChipStillBusy after several datasheet cycles.
  void Write(uint32_t word, uint32_t value);
  void EraseAll();
  void WriteAll(uint32_t value);

  // The ORG line: high for x16.
  void SetOrganisation(bool high);
  // A READ's start bit and opcode, then address zeros one at a time until
  // the chip drives its dummy 0 (at most mostBits), and the READ dropped
  // there, its data unread: how many address bits the chip in the socket
  // takes at the ORG level it has.
  AddressBitsCount CountAddressBits(int mostBits);
  // After other code drove the lines: quietNs with nothing changed (the
  // other family's minimums before its chip sees select move), then every
  // line counts as changed just now, and select goes to the 93xx rest
  // level (low) where it is not.
  void TakeOver(uint64_t quietNs);

  // The samples the last ready poll took: 1 when the chip showed ready at
  // once, which no chip does right after a programming instruction.
  uint64_t lastPollSamples() const { return pollSamples_; }

  // A gang board's forms (FastLines::Target): each serves the sockets in
  // sockets (bit n: socket n+1) at once, with their selects together, and
  // leaves every socket targeted again afterwards.
  // One READ: every sample gives each socket's bit; out[n] gets socket
  // n+1's words (sized to the board's sockets). Returns the sockets that
  // sent the dummy 0 before their data.
  uint8_t ReadSockets(uint8_t sockets, uint32_t word, uint32_t count,
                      std::vector<std::vector<uint8_t>>& out);
  // The programming instructions and EWEN/EWDS, their cycles not waited for.
  void StartWrite(uint8_t sockets, uint32_t word, uint32_t value);
  void StartEraseAll(uint8_t sockets);
  void StartWriteAll(uint8_t sockets, uint32_t value);
  void EraseWriteEnable(uint8_t sockets, bool enabled);
  // The ready poll of the sockets together, each one's ready/busy read on
  // its own data-out, until every one shows ready. Returns the sockets
  // still busy after several datasheet maxima (cycleMaxMs) of the cycle.
  uint8_t WaitReadySockets(uint8_t sockets, uint32_t cycleMaxMs);
  const MicrowirePart& part() const { return part_; }

 private:
  void Start();
  void Send(uint32_t value, int bits);
  void SendLongOpcode(uint32_t opcode);
  void EndInstruction();
  // The poll gives up after several datasheet maxima of the cycle.
  void WaitReady(uint32_t cycleMaxMs, const std::string& where);
  std::string WordText(uint32_t word) const;

  FastLines& lines_;
  MicrowirePart part_;
  TimedEdges edges_;
  uint64_t pollSamples_ = 0;
};

}  // namespace lpt
