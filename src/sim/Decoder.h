#pragma once
// Turns the register trace into line changes and bus frames, so tests can
// check what reached the chip without looking at the code that drove it.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/Trace.h"

namespace lpt::sim {

enum class Line { CS, SCK, SI, AUX, VCC };

struct LineChange {
  uint64_t ns;
  Line line;
  bool level;  // pin level after the change
};

// Pin levels come from the register values through the port's inversions,
// starting from the registers the trace records as its start.

// Pin-level changes of the written lines, in order. A register write that
// changes nothing appears as no change; every control write is still in
// ControlWrites. Lines changed by one write are listed VCC, CS, SCK, SI, AUX.
std::vector<LineChange> LineChanges(const Trace& trace);
std::vector<TraceEvent> ControlWrites(const Trace& trace);

// SPI mode 0, select active low: one frame from CS falling to CS rising (a
// frame still open at the end of the trace ends at its last event). A MISO bit
// with no status read since CS fell counts as the pulled-up 1.
struct SpiFrame {
  uint64_t startNs = 0, endNs = 0;
  std::vector<uint8_t> mosi;  // whole bytes of SI taken at SCK rising edges
  std::vector<uint8_t> miso;  // whole bytes of SO, the last sample before each rising edge
  int bits = 0;               // rising edges in the frame (a cut byte leaves bits % 8 != 0)
};
std::vector<SpiFrame> DecodeSpi(const Trace& trace);

// The instruction a frame carries for a part with addressBytes address
// bytes after READ and WRITE, as the chip models take it: bit 3 of READ and
// WRITE is ignored on the one-byte parts and is address bit 8 where
// addressBit8InInstruction (the 25040).
struct SpiInstruction {
  std::string name;      // WREN WRDI RDSR WRSR READ WRITE; "?" for any other byte; "" for none
  uint32_t address = 0;  // READ, WRITE (the address bytes the frame holds)
  size_t dataFrom = 1;   // the first byte after the instruction and its address
};
SpiInstruction DescribeSpi(const SpiFrame& frame, int addressBytes, bool addressBit8InInstruction);

// Microwire, select active high: one frame from CS rising to CS falling (or
// to the end of the trace).
struct MicrowireFrame {
  uint64_t startNs = 0, endNs = 0;
  int risingEdges = 0;      // every SCK rising edge while selected
  bool started = false;     // a start bit (SI high at a rising edge) was seen
  std::vector<bool> in;     // SI at each rising edge after the start bit
  std::vector<bool> out;    // SO at the first read after each rising edge after the start bit
                            // (edges with no read before the next edge add nothing)
  std::vector<bool> reads;  // every SO sample taken while selected, in order
};
std::vector<MicrowireFrame> DecodeMicrowire(const Trace& trace);

// The instruction a frame carries for a given geometry.
struct MicrowireInstruction {
  std::string name;  // READ WRITE ERASE EWEN EWDS ERAL WRAL, or "?" when too short
  uint32_t address = 0;
  uint32_t data = 0;  // WRITE / WRAL
  bool hasData = false;
};
MicrowireInstruction DescribeMicrowire(const MicrowireFrame& frame, int addressBits, int wordBits);

// The two-wire bus of a 24-series position, as the trace's wiring has it
// (sim/TwoWireBus.h):
// one frame from a START to the STOP or the next START (a repeated START),
// with each byte and the acknowledge on its ninth clock. A frame still open
// at the end of the trace ends at its last level change.
struct I2cByte {
  uint8_t value = 0;
  bool ack = false;  // SDA low on the ninth clock
  bool operator==(const I2cByte&) const = default;
};
struct I2cFrame {
  uint64_t startNs = 0, endNs = 0;
  bool repeatedStart = false;  // began with no STOP since the frame before
  bool stopped = false;        // ended with a STOP
  std::vector<I2cByte> bytes;  // whole bytes with their ninth clock
  int extraBits = 0;           // clocks of a byte cut short by the frame's end
};
std::vector<I2cFrame> DecodeI2c(const Trace& trace);

// What a frame carries for a 24xx part: the control byte names the
// operation, the block bits and address bytes after it the address.
struct I2cTransfer {
  std::string name;  // "write", "read", "address" (a write with no data), "poll" (a
                     // control byte alone), "nack" (the control byte unanswered), "?"
  uint8_t control = 0;
  uint32_t address = 0;            // write and address: the address the frame sets
  std::vector<uint8_t> data = {};  // write: the data bytes; read: the bytes the chip sent
};
I2cTransfer DescribeI2c(const I2cFrame& frame, int addressBytes, int blockBits);

// A gang board's trace (Trace::gang): each socket's view of it, its own
// select and data-out with the shared lines, for the decoders above; the
// trace itself for a single socket (socket 0).
Trace SocketTrace(const Trace& trace, std::size_t socket);
std::size_t SocketsOf(const Trace& trace);

// The frames of every socket of a gang side by side: one entry per frame
// time, with the sockets whose select made it (a shared transfer has
// several) and each one's own frame as its data-out answered.
template <class Frame>
struct GangFrame {
  uint64_t startNs = 0, endNs = 0;
  uint8_t sockets = 0;        // bit n: socket n+1 was selected
  std::vector<Frame> frames;  // by socket; empty frames for the sockets not in it
};
std::vector<GangFrame<SpiFrame>> DecodeGangSpi(const Trace& trace);
std::vector<GangFrame<MicrowireFrame>> DecodeGangMicrowire(const Trace& trace);

}  // namespace lpt::sim
