#include "workbench/BusLines.h"

#include <cstdio>

#include "sim/Datasheet.h"
#include "sim/Decoder.h"
#include "support/TextParse.h"

namespace lpt::workbench {

namespace {

constexpr size_t kBytesShown = 16;

std::string Hex2(uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// "16 bytes 5A 5A ... (first 16)"
std::string BytesText(const std::vector<uint8_t>& bytes, size_t from) {
  if (bytes.size() <= from) return "no data";
  const size_t count = bytes.size() - from;
  std::string text = std::to_string(count) + (count == 1 ? " byte" : " bytes");
  for (size_t i = from; i < bytes.size() && i < from + kBytesShown; ++i) {
    text += ' ';
    text += Hex2(bytes[i]);
  }
  if (count > kBytesShown) text += " ...";
  return text;
}

const char* SpiName(uint8_t instruction) {
  switch (instruction) {
    case sim::spi25::kWren:
      return "WREN";
    case sim::spi25::kWrdi:
      return "WRDI";
    case sim::spi25::kRdsr:
      return "RDSR";
    case sim::spi25::kWrsr:
      return "WRSR";
    case sim::spi25::kRead:
      return "READ";
    case sim::spi25::kWrite:
      return "WRITE";
    default:
      return nullptr;
  }
}

class Lines {
 public:
  Lines(uint64_t origin, size_t maxLines) : origin_(origin), max_(maxLines) {}
  void Add(uint64_t ns, std::string text) {
    if (lines_.size() < max_) {
      lines_.push_back({ns - origin_, std::move(text)});
    } else {
      ++left_;
    }
  }
  std::vector<BusLine> Take() {
    if (left_ > 0) lines_.push_back({0, std::to_string(left_) + " more lines not shown"});
    return std::move(lines_);
  }

 private:
  uint64_t origin_;
  size_t max_;
  size_t left_ = 0;
  std::vector<BusLine> lines_;
};

std::vector<BusLine> DescribeSpi(const sim::Trace& trace, const ChipPlan& plan, Lines lines) {
  const std::vector<sim::SpiFrame> frames = sim::DecodeSpi(trace);
  for (size_t i = 0; i < frames.size(); ++i) {
    const sim::SpiFrame& frame = frames[i];
    if (frame.bits == 0) continue;  // select moved without a clock: power-up or down
    if (frame.mosi.empty()) {
      lines.Add(frame.startNs,
                "select without an instruction (" + std::to_string(frame.bits) + " bits)");
      continue;
    }
    uint8_t instruction = frame.mosi[0];
    uint32_t addressBit8 = 0;
    // The 25040 carries address bit 8 in bit 3 of READ and WRITE.
    if (plan.chip.addressBit8InInstruction && (instruction & 0xF7) <= 0x03) {
      addressBit8 = (instruction & 0x08) ? 0x100 : 0;
      instruction &= 0xF7;
    }
    const char* name = SpiName(instruction);
    if (name == nullptr) {
      lines.Add(frame.startNs, "unknown instruction 0x" + Hex2(frame.mosi[0]));
      continue;
    }
    const std::string which(name);
    if (which == "RDSR") {
      // A run of status reads is the wait for a write cycle: one line.
      size_t last = i;
      while (last + 1 < frames.size() && !frames[last + 1].mosi.empty() &&
             frames[last + 1].mosi[0] == 0x05) {
        ++last;
      }
      auto status = [&](size_t at) {
        return frames[at].miso.size() > 1 ? frames[at].miso[1] : 0xFF;
      };
      std::string text = "RDSR";
      if (last > i) {
        text += " x" + std::to_string(last - i + 1) + " (busy polls): 0x" + Hex2(status(i)) +
                " .. 0x" + Hex2(status(last)) + " until " +
                BusTime(frames[last].endNs - trace.events.front().ns);
      } else {
        text += ": 0x" + Hex2(status(i));
      }
      lines.Add(frame.startNs, text);
      i = last;
      continue;
    }
    if (which == "WRSR") {
      lines.Add(frame.startNs, "WRSR " + BytesText(frame.mosi, 1));
      continue;
    }
    if (which == "READ" || which == "WRITE") {
      const size_t header = 1 + static_cast<size_t>(plan.chip.spiAddressBytes);
      uint32_t address = 0;
      for (size_t b = 1; b < header && b < frame.mosi.size(); ++b)
        address = (address << 8) | frame.mosi[b];
      address |= addressBit8;
      const std::vector<uint8_t>& data = which == "READ" ? frame.miso : frame.mosi;
      lines.Add(frame.startNs, which + " " + HexText(address, 4) + ": " + BytesText(data, header));
      continue;
    }
    lines.Add(frame.startNs, which);
  }
  return lines.Take();
}

std::vector<BusLine> DescribeMicrowire(const sim::Trace& trace, const ChipPlan& plan, Lines lines) {
  const int addressBits = plan.wordBits == 16 ? plan.chip.addressBitsX16 : plan.chip.addressBitsX8;
  const std::vector<sim::MicrowireFrame> frames = sim::DecodeMicrowire(trace);
  for (size_t i = 0; i < frames.size(); ++i) {
    const sim::MicrowireFrame& frame = frames[i];
    if (!frame.started) {
      // Select raised with no start bit: the wait for ready after a write.
      size_t last = i;
      while (last + 1 < frames.size() && !frames[last + 1].started) ++last;
      size_t samples = 0;
      for (size_t f = i; f <= last; ++f) samples += frames[f].reads.size();
      lines.Add(frame.startNs, "ready poll: " + std::to_string(samples) + " samples until " +
                                   BusTime(frames[last].endNs - trace.events.front().ns));
      i = last;
      continue;
    }
    const sim::MicrowireInstruction described =
        sim::DescribeMicrowire(frame, addressBits, plan.wordBits);
    if (described.name == "?") {
      lines.Add(frame.startNs,
                "short frame: " + std::to_string(frame.risingEdges) + " clock edges");
      continue;
    }
    std::string text = described.name;
    if (described.name == "READ" || described.name == "WRITE" || described.name == "ERASE") {
      text += ' ';
      text += HexText(described.address, 3);
    }
    if (described.name == "READ") {
      const int header = 2 + addressBits;
      const int words = (static_cast<int>(frame.in.size()) - header) / plan.wordBits;
      text += ": " + std::to_string(words > 0 ? words : 0) +
              (plan.wordBits == 16 ? " words" : " bytes");
    }
    if (described.hasData) text += ": " + HexText(described.data, plan.wordBits / 4);
    lines.Add(frame.startNs, text);
  }
  return lines.Take();
}

}  // namespace

std::string BusTime(uint64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(ns) / 1e6);
  return text;
}

std::vector<BusLine> DescribeBus(const sim::Trace& trace, const ChipPlan& plan, size_t maxLines) {
  if (trace.events.empty()) return {};
  Lines lines(trace.events.front().ns, maxLines);
  return plan.microwire() ? DescribeMicrowire(trace, plan, std::move(lines))
                          : DescribeSpi(trace, plan, std::move(lines));
}

}  // namespace lpt::workbench
