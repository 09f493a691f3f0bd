#pragma once
// The 25-series SPI instruction set on the fast path's timed-edge engine
// (TimedEdges over FastLines): every interval at the datasheet minimum for
// the port's access cost, sequential reads in one instruction, page writes,
// and the status register's busy bit polled after each write cycle instead
// of a fixed pause. The reference path (hard) stays as it is; both drive the
// same wiring.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chips/Catalogue.h"
#include "hardware/FastLines.h"
#include "protocols/TimedEdges.h"

namespace lpt {

// The datasheet minimums of the 25-series at 4.5 to 5.5 V, in nanoseconds.
LineTiming SpiLineTiming();

// A 25-series part as the fast path needs it.
struct SpiPart {
  uint32_t sizeBytes;
  uint32_t pageBytes;  // what one WRITE may carry; it rolls over within this
  int addressBytes;    // 1 (the 25040's ninth bit rides in the instruction) or 2
  bool addressBit8InInstruction;
  uint32_t twcMaxMs;  // datasheet maximum of a write cycle
};
SpiPart SpiPartOf(const ChipInfo& chip);

// The range BP1:BP0 protects: none, the upper quarter, the upper half, all.
struct ProtectedRange {
  uint32_t first = 0;
  uint32_t count = 0;  // 0: nothing protected
};
ProtectedRange ProtectedBy(uint8_t status, uint32_t sizeBytes);

class FastSpi {
 public:
  // halfPeriodUs: a longer clock half period than the minimum, 0 for none.
  FastSpi(FastLines& lines, const SpiPart& part, uint32_t halfPeriodUs = 0);

  // Supply on with select inactive and WP low, settled for the first
  // instruction; and every line low, then the supply off.
  void PowerUp();
  void PowerDown();
  // The WP pin: high lets the chip take writes.
  void ReleaseWriteProtect(bool released);

  uint8_t ReadStatus();
  // One READ instruction: Begin, any number of ReadBytes (the chip advances
  // its own address and wraps at the top), End.
  void BeginRead(uint32_t address);
  void ReadBytes(uint8_t* out, uint32_t count);
  void EndRead() { EndFrame(); }
  void Read(uint32_t address, uint8_t* out, uint32_t count);

  // One READ framed with addressBytes address bytes (1: bit 8 rides in the
  // instruction), whatever the part takes: the check before a command reads
  // both ways to tell the width of the chip in the socket.
  void ReadFramed(int addressBytes, uint32_t address, uint8_t* out, uint32_t count);

  void WriteEnable();
  void WriteDisable();
  // WREN, WRSR with value, then the poll; where names the write it serves.
  void WriteStatus(uint8_t value, uint32_t where);
  // WREN, then one WRITE of count bytes from address (all within one page:
  // the chip rolls over within its page), then the poll.
  void WritePage(uint32_t address, const uint8_t* data, uint32_t count);
  // RDSR until the busy bit clears; after the timeout, ChipStillBusy naming
  // address.
  void WaitReady(uint32_t address);

  // After other code drove the lines: quietNs with nothing changed (the
  // other family's minimums before its chip sees select move), then every
  // line counts as changed just now, and select goes to the 25xx rest
  // level (high) where it is not.
  void TakeOver(uint64_t quietNs);

  // A gang board's forms (FastLines::Target): each serves the sockets in
  // sockets (bit n: socket n+1) at once, with their selects together, and
  // leaves every socket targeted again afterwards.
  // One READ: every sample gives each socket's bit; out[n] gets socket
  // n+1's count bytes (sized to the board's sockets).
  void ReadSockets(uint8_t sockets, uint32_t address, uint32_t count,
                   std::vector<std::vector<uint8_t>>& out);
  // WREN, then one WRITE (as WritePage), its cycles not waited for.
  void StartPage(uint8_t sockets, uint32_t address, const uint8_t* data, uint32_t count);
  // RDSR to the sockets still busy, together, each one's status read on
  // its own data-out; a socket that shows ready is left out of the next.
  // Returns the sockets still busy after the timeout, to which nothing
  // more may go.
  uint8_t WaitReadySockets(uint8_t sockets);
  // RDSR to the sockets together: status[n] is socket n+1's.
  void ReadStatusSockets(uint8_t sockets, uint8_t* status);

 private:
  void BeginFrame(bool firstBit);
  void EndFrame();
  // Shifts frame_ out, each bit's level riding on the falling edge before it.
  void Send();
  uint8_t ReceiveByte();
  // One byte from every socket at once: bytes[n] is socket n+1's.
  void ReceiveSocketBytes(uint8_t* bytes);
  // Select, then the instruction, its address bytes (with A8 folded in
  // where the part takes it) and count data bytes.
  void SendInstruction(uint8_t instruction, std::optional<uint32_t> address = std::nullopt,
                       const uint8_t* data = nullptr, uint32_t count = 0);

  FastLines& lines_;
  SpiPart part_;
  TimedEdges edges_;
  std::vector<uint8_t> frame_;  // what the instruction shifts out
};

}  // namespace lpt
