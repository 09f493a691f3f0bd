#include "workbench/BusPane.h"

#include <cstdio>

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

class Rows {
 public:
  Rows(uint64_t origin, size_t maxRows) : origin_(origin), max_(maxRows) {}
  void Add(uint64_t ns, std::string text) {
    if (rows_.size() < max_) {
      rows_.push_back({ns - origin_, std::move(text)});
    } else {
      ++left_;
    }
  }
  std::vector<BusRow> Take() {
    if (left_ > 0) rows_.push_back({0, std::to_string(left_) + " more lines not shown"});
    return std::move(rows_);
  }

 private:
  uint64_t origin_;
  size_t max_;
  size_t left_ = 0;
  std::vector<BusRow> rows_;
};

std::vector<BusRow> DescribeSpi(const sim::Trace& trace, const ChipPlan& plan, Rows rows) {
  const std::vector<sim::SpiFrame> frames = sim::DecodeSpi(trace);
  auto describe = [&](size_t at) {
    return sim::DescribeSpi(frames[at], plan.chip.spiAddressBytes,
                            plan.chip.addressBit8InInstruction);
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    const sim::SpiFrame& frame = frames[i];
    if (frame.bits == 0) continue;  // select moved without a clock: power-up or down
    const sim::SpiInstruction described = describe(i);
    const std::string& name = described.name;
    if (name.empty()) {
      rows.Add(frame.startNs,
               "select without an instruction (" + std::to_string(frame.bits) + " bits)");
    } else if (name == "?") {
      rows.Add(frame.startNs, "unknown instruction 0x" + Hex2(frame.mosi[0]));
    } else if (name == "RDSR") {
      // A run of status reads is the wait for a write cycle: one row.
      size_t last = i;
      while (last + 1 < frames.size() && describe(last + 1).name == "RDSR") ++last;
      auto status = [&](size_t at) {
        return frames[at].miso.size() > described.dataFrom ? frames[at].miso[described.dataFrom]
                                                           : 0xFF;
      };
      std::string text = "RDSR";
      if (last > i) {
        text += " x" + std::to_string(last - i + 1) + " (busy polls): 0x" + Hex2(status(i)) +
                " .. 0x" + Hex2(status(last)) + " until " +
                BusTime(frames[last].endNs - trace.events.front().ns);
      } else {
        text += ": 0x" + Hex2(status(i));
      }
      rows.Add(frame.startNs, text);
      i = last;
    } else if (name == "WRSR") {
      rows.Add(frame.startNs, "WRSR " + BytesText(frame.mosi, described.dataFrom));
    } else if (name == "READ" || name == "WRITE") {
      const std::vector<uint8_t>& data = name == "READ" ? frame.miso : frame.mosi;
      rows.Add(frame.startNs, name + " " + HexText(described.address, 4) + ": " +
                                  BytesText(data, described.dataFrom));
    } else {
      rows.Add(frame.startNs, name);
    }
  }
  return rows.Take();
}

std::vector<BusRow> DescribeMicrowire(const sim::Trace& trace, const ChipPlan& plan, Rows rows) {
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
      rows.Add(frame.startNs, "ready poll: " + std::to_string(samples) + " samples until " +
                                  BusTime(frames[last].endNs - trace.events.front().ns));
      i = last;
      continue;
    }
    const sim::MicrowireInstruction described =
        sim::DescribeMicrowire(frame, addressBits, plan.wordBits);
    if (described.name == "?") {
      rows.Add(frame.startNs, "short frame: " + std::to_string(frame.risingEdges) + " clock edges");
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
    rows.Add(frame.startNs, text);
  }
  return rows.Take();
}

}  // namespace

std::string BusTime(uint64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(ns) / 1e6);
  return text;
}

std::vector<BusRow> DescribeBus(const sim::Trace& trace, const ChipPlan& plan, size_t maxRows) {
  if (trace.events.empty()) return {};
  Rows rows(trace.events.front().ns, maxRows);
  return plan.microwire() ? DescribeMicrowire(trace, plan, std::move(rows))
                          : DescribeSpi(trace, plan, std::move(rows));
}

}  // namespace lpt::workbench
