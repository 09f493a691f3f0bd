#include "sim/Decoder.h"

#include <algorithm>
#include <optional>

#include "sim/Datasheet.h"
#include "sim/TwoWireBus.h"
#include "sim/Wiring.h"

namespace lpt::sim {

namespace {

// Walks the trace keeping the register values, and so the pin levels.
class PinWalk {
 public:
  explicit PinWalk(const Trace& trace)
      : wiring_(trace.wiring),
        data_(trace.startData),
        control_(trace.startControl),
        pins_(PinsFrom(wiring_, data_, control_)) {}
  // Applies a write; returns the levels before it.
  Pins Apply(const TraceEvent& event) {
    const Pins before = pins_;
    if (event.offset == kDataOffset) data_ = event.value;
    if (event.offset == kControlOffset) control_ = event.value;
    pins_ = PinsFrom(wiring_, data_, control_);
    return before;
  }
  const Pins& pins() const { return pins_; }

 private:
  SocketWiring wiring_;
  uint8_t data_, control_;
  Pins pins_;
};

bool IsStatusRead(const TraceEvent& event) {
  return !event.write && event.offset == kStatusOffset;
}

}  // namespace

std::vector<LineChange> LineChanges(const Trace& trace) {
  std::vector<LineChange> changes;
  PinWalk walk(trace);
  for (const TraceEvent& event : trace.events) {
    if (!event.write) continue;
    const Pins before = walk.Apply(event);
    const Pins& after = walk.pins();
    auto add = [&](Line line, bool was, bool now) {
      if (was != now) changes.push_back({event.ns, line, now});
    };
    add(Line::VCC, before.vcc, after.vcc);
    add(Line::CS, before.cs, after.cs);
    add(Line::SCK, before.sck, after.sck);
    add(Line::SI, before.si, after.si);
    add(Line::AUX, before.aux, after.aux);
  }
  return changes;
}

std::vector<TraceEvent> ControlWrites(const Trace& trace) {
  std::vector<TraceEvent> writes;
  for (const TraceEvent& event : trace.events) {
    if (event.write && event.offset == kControlOffset) writes.push_back(event);
  }
  return writes;
}

std::vector<SpiFrame> DecodeSpi(const Trace& trace) {
  std::vector<SpiFrame> frames;
  std::optional<SpiFrame> frame;
  uint8_t mosi = 0, miso = 0;
  bool so = true;  // nothing read yet: the pulled-up level
  PinWalk walk(trace);
  for (const TraceEvent& event : trace.events) {
    if (IsStatusRead(event)) {
      so = SoLevelFrom(trace.wiring, event.value);
      continue;
    }
    if (!event.write) continue;
    const Pins before = walk.Apply(event);
    const Pins& after = walk.pins();
    if (before.cs && !after.cs) {
      frame = SpiFrame{};
      frame->startNs = event.ns;
      mosi = miso = 0;
      so = true;
      continue;
    }
    if (!frame) continue;
    if (!before.cs && after.cs) {
      frame->endNs = event.ns;
      frames.push_back(*frame);
      frame.reset();
      continue;
    }
    if (!before.sck && after.sck) {
      mosi = static_cast<uint8_t>((mosi << 1) | (after.si ? 1 : 0));
      miso = static_cast<uint8_t>((miso << 1) | (so ? 1 : 0));
      if (++frame->bits % spi25::kByteBits == 0) {
        frame->mosi.push_back(mosi);
        frame->miso.push_back(miso);
      }
    }
  }
  if (frame) {
    // Still selected when the trace ends.
    frame->endNs = trace.events.empty() ? frame->startNs : trace.events.back().ns;
    frames.push_back(*frame);
  }
  return frames;
}

std::vector<MicrowireFrame> DecodeMicrowire(const Trace& trace) {
  std::vector<MicrowireFrame> frames;
  std::optional<MicrowireFrame> frame;
  bool readSinceEdge = true;  // the out sample after the latest rising edge is taken
  PinWalk walk(trace);
  for (const TraceEvent& event : trace.events) {
    if (IsStatusRead(event)) {
      if (!frame) continue;
      const bool so = SoLevelFrom(trace.wiring, event.value);
      frame->reads.push_back(so);
      if (!readSinceEdge) frame->out.push_back(so);
      readSinceEdge = true;
      continue;
    }
    if (!event.write) continue;
    const Pins before = walk.Apply(event);
    const Pins& after = walk.pins();
    if (!before.cs && after.cs) {
      frame = MicrowireFrame{};
      frame->startNs = event.ns;
      readSinceEdge = true;
      continue;
    }
    if (!frame) continue;
    if (before.cs && !after.cs) {
      frame->endNs = event.ns;
      frames.push_back(*frame);
      frame.reset();
      continue;
    }
    if (!before.sck && after.sck) {
      ++frame->risingEdges;
      if (frame->started) {
        frame->in.push_back(after.si);
        readSinceEdge = false;
      } else if (after.si) {
        frame->started = true;
      }
    }
  }
  if (frame) {
    frame->endNs = trace.events.empty() ? frame->startNs : trace.events.back().ns;
    frames.push_back(*frame);
  }
  return frames;
}

SpiInstruction DescribeSpi(const SpiFrame& frame, int addressBytes, bool addressBit8InInstruction) {
  if (frame.mosi.empty()) return {""};
  const uint8_t instruction = frame.mosi[0];
  switch (instruction) {
    case spi25::kWren:
      return {"WREN"};
    case spi25::kWrdi:
      return {"WRDI"};
    case spi25::kRdsr:
      return {"RDSR"};
    case spi25::kWrsr:
      return {"WRSR"};
    default:
      break;
  }
  const bool narrow = addressBytes == spi25::kNarrowAddressBytes;
  const uint8_t code = narrow ? instruction & ~spi25::kInstructionA8 : instruction;
  if (code != spi25::kRead && code != spi25::kWrite) return {"?"};
  SpiInstruction described{code == spi25::kRead ? "READ" : "WRITE"};
  described.dataFrom = 1 + static_cast<size_t>(addressBytes);
  for (size_t b = 1; b < described.dataFrom && b < frame.mosi.size(); ++b)
    described.address = (described.address << spi25::kByteBits) | frame.mosi[b];
  if (narrow && addressBit8InInstruction && (instruction & spi25::kInstructionA8) != 0) {
    described.address |= 1u << spi25::kByteBits;
  }
  return described;
}

MicrowireInstruction DescribeMicrowire(const MicrowireFrame& frame, int addressBits, int wordBits) {
  const std::vector<bool>& bits = frame.in;
  auto field = [&](size_t from, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 1) | (bits[from + i] ? 1 : 0);
    return value;
  };
  const size_t commandBits = mw93::kOpcodeBits + static_cast<size_t>(addressBits);
  if (!frame.started || addressBits < mw93::kExtendedBits || bits.size() < commandBits) {
    return {"?"};
  }
  const uint32_t opcode = field(0, mw93::kOpcodeBits);
  const uint32_t address = field(mw93::kOpcodeBits, addressBits);
  const char* name = "?";  // every 2-bit opcode and extended code is named below
  bool takesData = false;
  switch (opcode) {
    case mw93::kRead:
      name = "READ";
      break;
    case mw93::kWrite:
      name = "WRITE";
      takesData = true;
      break;
    case mw93::kErase:
      name = "ERASE";
      break;
    case mw93::kExtended:
      switch (address >> (addressBits - mw93::kExtendedBits)) {
        case mw93::kEwen:
          name = "EWEN";
          break;
        case mw93::kEwds:
          name = "EWDS";
          break;
        case mw93::kEral:
          name = "ERAL";
          break;
        case mw93::kWral:
          name = "WRAL";
          takesData = true;
          break;
      }
      break;
  }
  if (!takesData) return {name, address};
  if (bits.size() < commandBits + static_cast<size_t>(wordBits)) return {"?", address};
  return {name, address, field(commandBits, wordBits), true};
}

std::vector<I2cFrame> DecodeI2c(const Trace& trace) {
  std::vector<I2cFrame> frames;
  std::optional<I2cFrame> frame;
  int clocks = 0;
  uint8_t shift = 0;
  bool stoppedSinceLast = true;
  const std::vector<BusLevels> levels = TwoWireLevels(trace);
  auto close = [&](uint64_t ns, bool stopped) {
    frame->endNs = ns;
    frame->stopped = stopped;
    frame->extraBits = clocks;
    frames.push_back(*frame);
    frame.reset();
  };
  for (size_t i = 1; i < levels.size(); ++i) {
    const BusLevels& before = levels[i - 1];
    const BusLevels& now = levels[i];
    if (!now.vcc) {
      if (frame) close(now.ns, false);
      stoppedSinceLast = true;
      continue;
    }
    if (before.scl && now.scl && before.sda != now.sda) {
      if (now.sda) {
        if (frame) close(now.ns, true);
        stoppedSinceLast = true;
      } else {
        if (frame) close(now.ns, false);
        frame = I2cFrame{};
        frame->startNs = now.ns;
        frame->repeatedStart = !stoppedSinceLast;
        stoppedSinceLast = false;
        clocks = 0;
        shift = 0;
      }
      continue;
    }
    if (!frame || before.scl || !now.scl) continue;
    // A rising edge: a data bit, or the ninth clock's acknowledge.
    if (++clocks <= i2c24::kByteBits) {
      shift = static_cast<uint8_t>((shift << 1) | (now.sda ? 1 : 0));
    } else {
      frame->bytes.push_back({shift, !now.sda});
      clocks = 0;
      shift = 0;
    }
  }
  if (frame) close(levels.back().ns, false);
  return frames;
}

I2cTransfer DescribeI2c(const I2cFrame& frame, int addressBytes, int blockBits) {
  I2cTransfer transfer{"?"};
  if (frame.bytes.empty()) return transfer;
  const I2cByte& control = frame.bytes[0];
  transfer.control = control.value;
  if ((control.value & i2c24::kControlCodeMask) != i2c24::kControlCode) return transfer;
  if (!control.ack) {
    transfer.name = "nack";
    return transfer;
  }
  const uint8_t select = (control.value >> i2c24::kControlSelectShift) & i2c24::kControlSelectMask;
  if (control.value & i2c24::kControlRead) {
    transfer.name = "read";
    for (size_t b = 1; b < frame.bytes.size(); ++b) transfer.data.push_back(frame.bytes[b].value);
    return transfer;
  }
  if (frame.bytes.size() == 1) {
    transfer.name = "poll";
    return transfer;
  }
  transfer.address = select & ((1u << blockBits) - 1);
  const size_t dataFrom = 1 + static_cast<size_t>(addressBytes);
  for (size_t b = 1; b < dataFrom && b < frame.bytes.size(); ++b) {
    transfer.address = (transfer.address << i2c24::kByteBits) | frame.bytes[b].value;
  }
  transfer.name = frame.bytes.size() > dataFrom ? "write" : "address";
  for (size_t b = dataFrom; b < frame.bytes.size(); ++b) {
    transfer.data.push_back(frame.bytes[b].value);
  }
  return transfer;
}

std::size_t SocketsOf(const Trace& trace) {
  return trace.gang.empty() ? 1 : trace.gang.size();
}

Trace SocketTrace(const Trace& trace, std::size_t socket) {
  Trace own;
  own.events = trace.events;
  own.startData = trace.startData;
  own.startControl = trace.startControl;
  own.wiring = trace.gang.empty() ? trace.wiring : trace.gang.at(socket);
  return own;
}

namespace {

template <class Frame, class Decode>
std::vector<GangFrame<Frame>> DecodeGang(const Trace& trace, Decode decode) {
  const std::size_t sockets = SocketsOf(trace);
  std::vector<GangFrame<Frame>> merged;
  for (std::size_t n = 0; n < sockets; ++n) {
    for (Frame& frame : decode(SocketTrace(trace, n))) {
      // Frames that began in the same register write are one transfer.
      auto at = std::find_if(merged.begin(), merged.end(), [&](const GangFrame<Frame>& entry) {
        return entry.startNs == frame.startNs;
      });
      if (at == merged.end()) {
        GangFrame<Frame> entry;
        entry.startNs = frame.startNs;
        entry.endNs = frame.endNs;
        entry.frames.resize(sockets);
        merged.push_back(std::move(entry));
        at = merged.end() - 1;
      }
      at->sockets = static_cast<uint8_t>(at->sockets | (1u << n));
      at->endNs = std::max(at->endNs, frame.endNs);
      at->frames[n] = std::move(frame);
    }
  }
  std::sort(merged.begin(), merged.end(),
            [](const auto& a, const auto& b) { return a.startNs < b.startNs; });
  return merged;
}

}  // namespace

std::vector<GangFrame<SpiFrame>> DecodeGangSpi(const Trace& trace) {
  return DecodeGang<SpiFrame>(trace, [](const Trace& own) { return DecodeSpi(own); });
}

std::vector<GangFrame<MicrowireFrame>> DecodeGangMicrowire(const Trace& trace) {
  return DecodeGang<MicrowireFrame>(trace, [](const Trace& own) { return DecodeMicrowire(own); });
}

}  // namespace lpt::sim
