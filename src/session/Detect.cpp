#include "session/Detect.h"

#include <algorithm>
#include <functional>
#include <map>

#include "hardware/FastLines.h"
#include "hardware/SpiInstructions.h"
#include "hardware/hard.h"
#include "protocols/I2cEeprom.h"
#include "protocols/lib93.h"
#include "session/I2cProbes.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr uint8_t kFloating = 0xFF;
// Status bit 7 on the 25080 and larger.
constexpr uint8_t kSpiStatusWpen = 0x80;
// The one-byte READ takes the whole reach of one address byte (512 bytes,
// the largest such part, wrapping on the smaller ones); the 16-bit parts
// are compared in blocks of this many bytes at 0 and at each boundary.
constexpr uint32_t kNarrowReachBytes = 512;
constexpr uint32_t kWideBlockBytes = 256;
constexpr uint32_t kWideCompareBytes = 256;
// With every byte 0xFF, the width is tried by writing here: a part with
// two address bytes takes the one-byte WRITE 02 00 00 as an address with
// no data; a 16-bit WRITE to 0x00FF reaches a one-byte part as two data
// bytes at 0 and 1, of which the first is 0xFF again.
constexpr int32_t kNarrowMarkerAddress = 0;
constexpr int32_t kWideMarkerAddress = 0x00FF;
constexpr int32_t kNarrowCheckAddress = 1;
constexpr uint8_t kErasedMarker = 0x00;

// Reads bytes of the chip's memory; the block readers below cache nothing.
using BlockReader = std::function<std::vector<uint8_t>(uint32_t at, uint32_t count)>;

// A write probe that stopped (MarkerProbe::stopped): detection ends there.
struct ProbeStopped {};

struct SizeEvidence {
  std::vector<uint32_t> sizes;  // that fit, ascending
  Certainty certainty = Certainty::Undecided;
  std::string why;
};

std::string Hex(uint32_t value) {
  return AddressHex(value);
}

std::string SizeList(const std::vector<uint32_t>& sizes) {
  std::string text;
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (i > 0) text += i + 1 == sizes.size() ? " or " : ", ";
    text += std::to_string(sizes[i]);
  }
  return text + " bytes";
}

// A part of size s wraps at every multiple of s: the content at each such
// boundary B is the content at 0. A boundary that differs rules out every
// size up to B; of the sizes left, the smallest is likely where the content
// at 0 varies (a larger part would have to hold the same data twice), and
// undecided where it is one value throughout.
SizeEvidence SizeFromRepeats(const std::vector<uint32_t>& sizes, const BlockReader& read,
                             uint32_t sampleBytes) {
  SizeEvidence evidence;
  if (sizes.size() == 1) {
    evidence.sizes = sizes;
    evidence.certainty = Certainty::Certain;
    evidence.why = "the only size with this address width";
    return evidence;
  }
  const std::vector<uint32_t> boundaries(sizes.begin(), sizes.end() - 1);
  const std::vector<uint8_t> first = read(0, std::min(sampleBytes, boundaries.back()));
  std::map<uint32_t, bool> repeats;
  for (uint32_t boundary : boundaries) {
    const uint32_t count = std::min(sampleBytes, boundary);
    repeats[boundary] =
        read(boundary, count) == std::vector<uint8_t>(first.begin(), first.begin() + count);
  }
  for (uint32_t size : sizes) {
    const bool fits = std::all_of(boundaries.begin(), boundaries.end(), [&](uint32_t boundary) {
      return boundary < size || repeats[boundary];
    });
    if (fits) evidence.sizes.push_back(size);
  }
  const uint32_t smallest = evidence.sizes.front();
  if (evidence.sizes.size() == 1) {
    evidence.certainty = Certainty::Certain;
    evidence.why = "the content at " + Hex(boundaries.back()) + " differs from that at 0";
    return evidence;
  }
  const uint32_t compared = std::min(smallest, static_cast<uint32_t>(first.size()));
  const std::optional<uint8_t> uniform =
      UniformValue(std::vector<uint8_t>(first.begin(), first.begin() + compared));
  if (uniform) {
    evidence.certainty = Certainty::Undecided;
    evidence.why = "every byte compared reads " + HexText(*uniform, 2) +
                   ", so the content repeats at every boundary";
    if (smallest > sizes.front()) {
      evidence.why += " from " + Hex(smallest) + " on (" + Hex(smallest / 2) + " differs)";
    }
    return evidence;
  }
  evidence.certainty = Certainty::Likely;
  evidence.why = "the content at 0 repeats at " + Hex(smallest);
  if (smallest > sizes.front()) evidence.why += " and not at " + Hex(smallest / 2);
  evidence.why += "; a larger part holding the same " + std::to_string(smallest) +
                  " bytes twice would read alike";
  return evidence;
}

// Keeps the probe and its line; a probe that stopped ends the detection.
void Record(Detection& detection, const MarkerProbe& probe, const std::string& line) {
  detection.probes.push_back(probe);
  detection.findings.push_back(line);
  if (probe.stopped != ProbeStop::None) throw ProbeStopped{};
}

// Settles an undecided size with markers at the boundaries, smallest
// first: the first that shows at 0 is the size.
void ProbeSize(SizeEvidence& evidence, const MarkerCells& cells, uint32_t cellBytes,
               Detection& detection, const CancelFlag& cancel) {
  while (evidence.sizes.size() > 1) {
    cancel.StopIfRaised();
    const uint32_t boundary = evidence.sizes.front();
    const uint32_t at = boundary / cellBytes;
    const MarkerProbe probe = WriteMarker(cells, {at, {at, 0}, true, {}});
    Record(detection, probe, MarkerText(probe, cells));
    if (!probe.took || !probe.restored) return;
    if (probe.aliased) {
      evidence.sizes = {boundary};
    } else {
      evidence.sizes.erase(evidence.sizes.begin());
    }
    if (evidence.sizes.size() == 1) {
      evidence.certainty = Certainty::Certain;
      evidence.why = probe.aliased
                         ? "a marker written at " + cells.unit + Hex(probe.address) + " showed at 0"
                         : "markers written at the boundaries never showed at 0";
    }
  }
}

void NameParts(Detection& detection, const std::vector<ChipInfo>& fitting,
               const SizeEvidence& evidence) {
  detection.sizes = evidence.sizes;
  detection.certainty = evidence.certainty;
  for (const ChipInfo& part : fitting) {
    if (std::find(evidence.sizes.begin(), evidence.sizes.end(), part.sizeBytes) !=
        evidence.sizes.end()) {
      detection.candidates.push_back(part);
    }
  }
  if (evidence.certainty != Certainty::Undecided && !detection.candidates.empty()) {
    // The smallest that fits: with Likely, the one whose wrap the reads saw.
    // Of an A or B part and a C part with its ORG pin tied, which read
    // alike, the A or B part is named: it needs no --org.
    const auto before = [](const ChipInfo& a, const ChipInfo& b) {
      const bool aPin = a.organisation == Organisation::OrgPin;
      const bool bPin = b.organisation == Organisation::OrgPin;
      return a.sizeBytes != b.sizeBytes ? a.sizeBytes < b.sizeBytes : !aPin && bPin;
    };
    detection.part =
        *std::min_element(detection.candidates.begin(), detection.candidates.end(), before);
    for (const ChipInfo& part : detection.candidates) {
      if (part.sizeBytes == detection.part->sizeBytes && part.name != detection.part->name) {
        detection.orgTied = part;
      }
    }
  }
}

std::string NameWithAlias(const ChipInfo& part) {
  std::string text(part.name);
  if (!part.alias.empty()) text += " (also " + std::string(part.alias) + ")";
  return text;
}

std::string PartLine(const Detection& detection) {
  if (detection.part && detection.orgTied) {
    const bool low = detection.part->organisation == Organisation::X8Only;
    return "part: " + NameWithAlias(*detection.part) + ", or a " +
           NameWithAlias(*detection.orgTied) + " with ORG tied " + (low ? "low" : "high") + ", " +
           CertaintyText(detection.certainty) + "; no read tells the two apart, and -c " +
           std::string(detection.part->name) + " or -c " + std::string(detection.orgTied->name) +
           (low ? " --org 8" : " --org 16") + " fits either";
  }
  if (detection.part) {
    return "part: " + NameWithAlias(*detection.part) + ", " + CertaintyText(detection.certainty);
  }
  if (detection.candidates.empty()) return "part: none in the catalogue fits";
  return "part: " + PartNames(detection.candidates) +
         ", undecided (--write-probe settles it by writing one byte and restoring it)";
}

void SizeLine(Detection& detection, const SizeEvidence& evidence) {
  detection.findings.push_back("size: " + SizeList(evidence.sizes) + ", " +
                               CertaintyText(evidence.certainty) + ": " + evidence.why);
}

// --- 25xx --------------------------------------------------------------

std::vector<uint8_t> SpiReadFramed(int addressBytes, uint32_t at, uint32_t count) {
  const int32_t kept = SpiAddressBytes;
  SpiAddressBytes = addressBytes;
  std::vector<uint8_t> bytes(count);
  SpiRead(bytes.data(), static_cast<int32_t>(at), static_cast<int32_t>(count));
  SpiAddressBytes = kept;
  return bytes;
}

// detect drives the lines itself, on the reference line layer, which waits
// out a slow chip's cycle and says when it never ends.
bool SpiWriteFramed(int addressBytes, uint32_t at, uint8_t value) {
  ReferenceProbeLines lines;
  return lines.SpiWrite(addressBytes, at, value);
}

MarkerCells SpiCells(int addressBytes) {
  return {0xFF,
          [addressBytes](uint32_t at) { return uint32_t{SpiReadFramed(addressBytes, at, 1)[0]}; },
          [addressBytes](uint32_t at, uint32_t value) {
            return SpiWriteFramed(addressBytes, at, static_cast<uint8_t>(value));
          },
          ""};
}

// Every byte read 0xFF: try each framing with a marker. A one-byte WRITE of
// 0x00 at 0 reaches a two-byte part as an address without data; failing
// that, a 16-bit WRITE of 0x00 at 0x00FF, which a one-byte part would take
// as 0xFF at 0 and 0x00 at 1, and whose 0xFF restore puts both back.
std::optional<int> SpiWidthByMarker(Detection& detection) {
  const MarkerCells narrowCells = SpiCells(1);
  const MarkerProbe narrow = WriteMarker(narrowCells, {kNarrowMarkerAddress, {}, false, {}});
  if (narrow.stopped != ProbeStop::None || narrow.took) {
    Record(detection, narrow,
           narrow.stopped != ProbeStop::None
               ? MarkerText(narrow, narrowCells) + " (one address byte)"
               : std::string("write probe: a WRITE of 0x00 at 0 with one address byte read back") +
                     (narrow.restored
                          ? "; 0xFF was restored"
                          : "; restoring 0xFF FAILED: " + MarkerLeftText(narrow, narrowCells)));
    return narrow.restored ? std::optional<int>(1) : std::nullopt;
  }
  // The 16-bit WRITE is looked for both ways: at 0x0FF with two address
  // bytes, at 1 with one. The cell reads 0x00 where either shows it.
  bool wideShows = false, narrowShows = false;
  const MarkerCells wideCells{0xFF,
                              [](uint32_t at) {
                                return uint32_t{SpiReadFramed(2, at, 1)[0]} &
                                       uint32_t{SpiReadFramed(1, kNarrowCheckAddress, 1)[0]};
                              },
                              [](uint32_t at, uint32_t value) {
                                return SpiWriteFramed(2, at, static_cast<uint8_t>(value));
                              },
                              ""};
  const MarkerProbe wide = WriteMarker(
      wideCells, {kWideMarkerAddress, {kWideMarkerAddress, kNarrowCheckAddress}, false, [&] {
                    wideShows = SpiReadFramed(2, kWideMarkerAddress, 1)[0] == kErasedMarker;
                    narrowShows = SpiReadFramed(1, kNarrowCheckAddress, 1)[0] == kErasedMarker;
                  }});
  std::string text = "write probe: a WRITE of 0x00 at 0 with one address byte did not read back";
  if (wide.stopped != ProbeStop::None) {
    Record(detection, wide,
           text + "; " + MarkerText(wide, wideCells).substr(std::string("write probe: ").size()));
  }
  if (!wide.took) {
    Record(detection, wide, text + ", nor one at 0x0FF with two (the chip refused both writes)");
    return std::nullopt;
  }
  Record(detection, wide,
         text + ", one at 0x0FF with two did" +
             (wide.restored ? "; 0xFF was restored"
                            : "; restoring 0xFF FAILED: " + MarkerLeftText(wide, wideCells)));
  if (!wide.restored) return std::nullopt;
  return narrowShows && !wideShows ? 1 : 2;
}

void DetectSpi(Detection& detection, const DetectRequest& request, const CancelFlag& cancel) {
  detection.state = SocketState::Chip;
  detection.family = ChipFamily::Spi25;
  const SpiStatusProbe& status = detection.status;
  std::string answer =
      "a 25-series chip answers: status register " + HexText(status.before, 2) + " (idle";
  if ((status.before & kSpiStatusWpen) != 0) answer += ", WPEN set";
  const int protection = (status.before & (kSpiStatusBp0 | kSpiStatusBp1)) >> kSpiStatusBpShift;
  if (protection != 0) {
    answer += ", block protection BP1:BP0 = " + std::to_string(protection >> 1) +
              std::to_string(protection & 1);
  }
  detection.findings.push_back(answer +
                               "); write enable sets its latch and write disable clears it");
  cancel.StopIfRaised();
  ReferenceProbeLines lines;
  SpiWidthProbe width = ProbeSpiAddressWidth(lines, kNarrowReachBytes, kWideCompareBytes);
  const std::vector<uint8_t> narrow = width.narrowFromZero;
  std::map<uint32_t, std::vector<uint8_t>> wideBlocks;
  const BlockReader wideRead = [&wideBlocks](uint32_t at, uint32_t count) {
    std::vector<uint8_t>& block = wideBlocks[at];
    if (block.size() < count) block = SpiReadFramed(2, at, count);
    return std::vector<uint8_t>(block.begin(), block.begin() + count);
  };
  const std::vector<uint32_t> wideSizes = SizesOf(SpiPartsTaking(2));
  if (!width.addressBytes) {
    // The one-byte reads saw 0xFF throughout, so a one-byte part would show
    // 0xFF to every 16-bit read too.
    cancel.StopIfRaised();
    bool data = false;
    for (uint32_t at : wideSizes) {
      if (at == wideSizes.back()) at = 0;
      const std::vector<uint8_t> block = wideRead(at, kWideBlockBytes);
      if (UniformValue(block) != kFloating) data = true;
    }
    if (data) {
      width.addressBytes = 2;
      width.why = "16-bit reads found data where a part with one address byte shows 0xFF";
    }
  }
  const bool wpHigh = request.writeProbe;
  if (wpHigh) SetAuxLine(true);  // WP high: the small parts take writes only so
  if (!width.addressBytes && request.writeProbe) {
    cancel.StopIfRaised();
    width.addressBytes = SpiWidthByMarker(detection);
    if (width.addressBytes) width.why = "the write probe";
  }
  if (!width.addressBytes) {
    detection.findings.push_back("address width undecided: " + width.why);
    const std::vector<ChipInfo> all = [] {
      std::vector<ChipInfo> parts = SpiPartsTaking(1);
      for (const ChipInfo& part : SpiPartsTaking(2)) parts.push_back(part);
      return parts;
    }();
    SizeEvidence evidence{SizesOf(all), Certainty::Undecided,
                          "nothing read tells the address width, so nor the size"};
    SizeLine(detection, evidence);
    NameParts(detection, all, evidence);
  } else {
    const int bytes = *width.addressBytes;
    detection.spiAddressBytes = bytes;
    detection.findings.push_back(
        std::string("address: ") +
        (bytes == 2 ? "two bytes (16 bits)" : "one byte (bit 8 in the instruction)") +
        ", certain: " + width.why);
    cancel.StopIfRaised();
    const std::vector<ChipInfo> fitting = SpiPartsTaking(bytes);
    const BlockReader narrowRead = [&narrow](uint32_t at, uint32_t count) {
      return std::vector<uint8_t>(narrow.begin() + at, narrow.begin() + at + count);
    };
    SizeEvidence evidence = bytes == 1
                                ? SizeFromRepeats(SizesOf(fitting), narrowRead, kNarrowReachBytes)
                                : SizeFromRepeats(SizesOf(fitting), wideRead, kWideBlockBytes);
    SizeLine(detection, evidence);
    if (request.writeProbe && evidence.sizes.size() > 1) {
      ProbeSize(evidence, SpiCells(bytes), 1, detection, cancel);
      if (evidence.certainty == Certainty::Certain) SizeLine(detection, evidence);
    }
    NameParts(detection, fitting, evidence);
  }
  if (wpHigh) {
    SpiWriteDisable();
    SetAuxLine(false);
  }
}

// --- 93xx --------------------------------------------------------------

uint32_t MwReadCell(uint32_t word) {
  uint8_t bytes[2] = {0, 0};
  MwRead(word, 1, bytes);
  return MwWordBits == 16 ? uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) : bytes[0];
}

void DetectMicrowire(Detection& detection, const DetectRequest& request, const CancelFlag& cancel) {
  detection.state = SocketState::Chip;
  detection.family = ChipFamily::Microwire93;
  const int high = *detection.bitsOrgHigh, low = *detection.bitsOrgLow;
  detection.findings.push_back("a 93-series chip answers: the dummy 0 of a READ comes after " +
                               std::to_string(high) + " address bits with ORG high and after " +
                               std::to_string(low) + " with ORG low");
  // A part with its ORG pin tied answers as the A or B part does.
  const std::vector<ChipInfo> fixed = MicrowirePartsTaking(high, low);
  const std::vector<ChipInfo> tied = MicrowirePartsTied(high, low).parts;
  std::vector<ChipInfo> fitting;
  for (const ChipInfo& part : kCatalogue) {
    for (const std::vector<ChipInfo>* list : {&fixed, &tied}) {
      for (const ChipInfo& other : *list) {
        if (other.name == part.name) fitting.push_back(part);
      }
    }
  }
  if (fitting.empty()) {
    detection.findings.push_back("no part in the catalogue takes these widths");
    return;
  }
  const ChipInfo& model = fixed.empty() ? fitting.front() : fixed.front();
  std::string organisation = "organisation: " + std::string(OrganisationText(model));
  if (model.organisation == Organisation::OrgPin) {
    organisation += " (the chip follows the ORG line)";
  } else {
    organisation += std::string(" (the same width whatever ORG does: ") +
                    (model.organisation == Organisation::X8Only ? "an A" : "a B") +
                    " part, or one with its ORG pin tied " +
                    (model.organisation == Organisation::X8Only ? "low" : "high") + ")";
  }
  detection.findings.push_back(organisation);

  // The content in the part's default width (x16 where ORG is followed),
  // the largest fitting size's worth: the smaller wraps within it.
  const int wordBits = DefaultWordBits(model);
  const MicrowireGeometry geometry = GeometryFor(model, wordBits);
  MwAddressBits = geometry.addressBits;
  MwWordBits = geometry.wordBits;
  const std::vector<uint32_t> sizes = SizesOf(fitting);
  const uint32_t bytesPerWord = static_cast<uint32_t>(wordBits / 8);
  SetAuxLine(wordBits == 16);
  cancel.StopIfRaised();
  std::vector<uint8_t> memory(sizes.back());
  MwRead(0, static_cast<int32_t>(sizes.back() / bytesPerWord), memory.data());
  const BlockReader read = [&memory](uint32_t at, uint32_t count) {
    return std::vector<uint8_t>(memory.begin() + at, memory.begin() + at + count);
  };
  SizeEvidence evidence = SizeFromRepeats(sizes, read, sizes.back());
  SizeLine(detection, evidence);
  if (request.writeProbe && evidence.sizes.size() > 1) {
    uint32_t cycleMs = 0;
    for (const ChipInfo& part : fitting) cycleMs = std::max(cycleMs, part.twcMaxMs);
    const MarkerCells cells{wordBits == 16 ? 0xFFFFu : 0xFFu, MwReadCell,
                            [geometry, cycleMs](uint32_t at, uint32_t value) {
                              ReferenceProbeLines lines;
                              return lines.MicrowireWrite(geometry, cycleMs, at, value);
                            },
                            wordBits == 16 ? "word " : "byte "};
    MwEraseWriteEnable();
    ProbeSize(evidence, cells, bytesPerWord, detection, cancel);
    MwEraseWriteDisable();
    if (evidence.certainty == Certainty::Certain) SizeLine(detection, evidence);
  }
  NameParts(detection, fitting, evidence);
}

// --- 24xx --------------------------------------------------------------

// Content is compared in rows of this many bytes at 0 and at each boundary.
constexpr uint32_t kI2cRowBytes = 128;
constexpr uint32_t kI2cBlockBytes = 256;

// A read of the memory as a part with addressBytes address bytes holds it:
// with one, the block bits of the address go into the control byte.
std::vector<uint8_t> I2cMemoryRead(I2cBus& bus, int addressBytes, uint32_t at, uint32_t count) {
  const int select = addressBytes == 1 ? static_cast<int>((at / kI2cBlockBytes) % kI2cSelects) : 0;
  const uint32_t address = addressBytes == 1 ? at % kI2cBlockBytes : at;
  return I2cProbeRead(bus, select, addressBytes, address, count);
}

// One byte written and its cycle waited for by the ACK poll; false when the
// chip stayed busy past the poll's timeout.
bool I2cWriteByte(I2cBus& bus, int addressBytes, uint32_t at, uint8_t value) {
  const int select = addressBytes == 1 ? static_cast<int>((at / kI2cBlockBytes) % kI2cSelects) : 0;
  const uint32_t address = addressBytes == 1 ? at % kI2cBlockBytes : at;
  // The framing decides the bytes sent; the cycle is the slowest part's.
  const I2cPart any{0x10000, 1, addressBytes, 3, 10};
  bus.SetWriteProtect(false);
  bool ended = true;
  try {
    I2cWritePage(bus, any, uint32_t{static_cast<uint32_t>(select)} << 8 | address, &value, 1);
  } catch (const ChipStillBusy&) {
    ended = false;
  } catch (const I2cNoAck&) {
    // A refused write shows in the read-back.
  }
  bus.SetWriteProtect(true);
  return ended;
}

MarkerCells I2cCells(I2cBus& bus, int addressBytes) {
  return {0xFF,
          [&bus, addressBytes](uint32_t at) {
            const std::vector<uint8_t> bytes = I2cMemoryRead(bus, addressBytes, at, 1);
            return bytes.empty() ? uint32_t{kFloating} : uint32_t{bytes[0]};
          },
          [&bus, addressBytes](uint32_t at, uint32_t value) {
            return I2cWriteByte(bus, addressBytes, at, static_cast<uint8_t>(value));
          },
          ""};
}

std::vector<ChipInfo> I2cPartsWithBlockBits(int blockBits) {
  std::vector<ChipInfo> parts;
  for (const ChipInfo& part : I2cPartsTaking(1)) {
    if (part.i2cBlockBits == blockBits) parts.push_back(part);
  }
  return parts;
}

// The one-byte parts that answer on these control bytes: a part answers on
// the selects of its block bits (its pins tied low), or on all eight with
// its pins unconnected inside.
std::vector<ChipInfo> I2cOneBytePartsAnswering(int answering) {
  if (answering == kI2cSelects) return I2cPartsTaking(1);
  int blockBits = 0;
  while ((1 << blockBits) < answering) ++blockBits;
  return I2cPartsWithBlockBits(blockBits);
}

// Every byte 0xFF: the address width by one marker. A write with one
// address byte of 0x00 at 0 reaches a two-byte part as an address without
// data; failing that, one with two address bytes.
std::optional<int> I2cWidthByMarker(I2cBus& bus, Detection& detection) {
  for (int bytes : {1, 2}) {
    const MarkerCells cells = I2cCells(bus, bytes);
    const MarkerProbe probe = WriteMarker(cells, {0, {}, false, {}});
    if (probe.stopped == ProbeStop::None && !probe.took) continue;
    Record(
        detection, probe,
        MarkerText(probe, cells) + (bytes == 1 ? " (one address byte)" : " (two address bytes)"));
    return probe.restored ? std::optional<int>(bytes) : std::nullopt;
  }
  detection.findings.push_back(
      "write probe: 0x00 written at 0 read back with neither framing (WP held high, or a faulty "
      "chip)");
  return std::nullopt;
}

void DetectI2c(Detection& detection, I2cBus& bus, const DetectRequest& request,
               const CancelFlag& cancel) {
  detection.state = SocketState::Chip;
  detection.family = ChipFamily::I2c24;
  int answering = 0;
  std::string selects;
  for (int select = 0; select < kI2cSelects; ++select) {
    if (!detection.i2cAnswering[static_cast<size_t>(select)]) continue;
    ++answering;
    if (!selects.empty()) selects += " ";
    selects += HexText(I2cControlOfSelect(select), 2);
  }
  detection.findings.push_back("a 24-series chip answers on the two-wire bus: control byte" +
                               std::string(answering > 1 ? "s " : " ") + selects +
                               (answering > 1 ? " are" : " is") + " acknowledged");
  cancel.StopIfRaised();
  I2cWidthProbe width = ProbeI2cAddressBytes(bus);
  // A two-byte part answers on select 0 alone, or on all with its pins unconnected.
  std::vector<ChipInfo> all = I2cOneBytePartsAnswering(answering);
  if (answering == 1 || answering == kI2cSelects) {
    for (const ChipInfo& part : I2cPartsTaking(2)) all.push_back(part);
  }
  if (!width.addressBytes && request.writeProbe && all.size() > 1) {
    cancel.StopIfRaised();
    width.addressBytes = I2cWidthByMarker(bus, detection);
    if (width.addressBytes) width.why = "the write probe";
  }
  if (!width.addressBytes) {
    detection.findings.push_back("address width undecided: " +
                                 (width.why.empty() ? "every byte read the same" : width.why));
    SizeEvidence evidence{SizesOf(all), Certainty::Undecided,
                          "nothing read tells the address width, so nor the size"};
    if (all.size() == 1) {
      evidence.certainty = Certainty::Certain;
      evidence.why = "the one part that answers on " + std::to_string(answering) +
                     " control bytes with its pins tied low";
    }
    SizeLine(detection, evidence);
    NameParts(detection, all, evidence);
    return;
  }
  const int bytes = *width.addressBytes;
  detection.i2cAddressBytes = bytes;
  detection.findings.push_back(
      std::string("address: ") +
      (bytes == 2 ? "two bytes" : "one byte, block bits in the control byte") +
      ", certain: " + width.why);
  const std::vector<ChipInfo> fitting =
      bytes == 2 ? I2cPartsTaking(2) : I2cOneBytePartsAnswering(answering);
  if (fitting.empty()) {
    detection.findings.push_back("no part in the catalogue answers on these control bytes");
    return;
  }
  cancel.StopIfRaised();
  const BlockReader read = [&bus, bytes](uint32_t at, uint32_t count) {
    std::vector<uint8_t> row = I2cMemoryRead(bus, bytes, at, count);
    row.resize(count, kFloating);
    return row;
  };
  SizeEvidence evidence =
      SizeFromRepeats(SizesOf(fitting), read, bytes == 2 ? kWideCompareBytes : kI2cRowBytes);
  SizeLine(detection, evidence);
  if (request.writeProbe && evidence.sizes.size() > 1) {
    ProbeSize(evidence, I2cCells(bus, bytes), 1, detection, cancel);
    if (evidence.certainty == Certainty::Certain) SizeLine(detection, evidence);
  }
  NameParts(detection, fitting, evidence);
}

}  // namespace

const char* SocketStateText(SocketState state) {
  switch (state) {
    case SocketState::Chip:
      return "chip";
    case SocketState::NothingAnswers:
      return "nothing-answers";
    case SocketState::HeldLow:
      return "stuck-low";
    case SocketState::Unrecognised:
      return "unrecognised";
  }
  return "?";
}

const char* CertaintyText(Certainty certainty) {
  switch (certainty) {
    case Certainty::Certain:
      return "certain";
    case Certainty::Likely:
      return "likely";
    case Certainty::Undecided:
      return "undecided";
  }
  return "?";
}

Detection DetectChip(const DetectRequest& request, const CancelFlag& cancel) {
  Detection detection;
  // detect drives the lines itself, on the reference line layer.
  ReferenceProbeLines lines;
  // Only the families the adapter has lines for are looked for.
  const bool serial = ActiveLineMap().serialLines;
  if (ActiveLineMap().twoWireLines) {
    // The two-wire look first: it moves SDA only while SCL is low, outside
    // its STARTs and STOPs, and leaves select alone, at the rest level that
    // keeps a 25xx deselected (high); a 93xx sits deselected through it too.
    if (serial) {
      SetAuxLine(false);
      SetSelect(true);
    }
    I2cBus& bus = lines.TwoWire();
    const I2cSocketProbe i2c = ProbeI2cSocket(bus);
    detection.i2cAnswering = i2c.answers;
    if (!i2c.sdaStuck && i2c.answering() > 0) {
      try {
        DetectI2c(detection, bus, request, cancel);
      } catch (const ProbeStopped&) {
        return detection;
      }
      if (serial) SetAuxLine(false);
      detection.findings.push_back(PartLine(detection));
      return detection;
    }
    // SCL low before SDA, so that no STOP or START is made on the way out.
    SetScl(false);
    SetSda(false);
    if (!serial) {
      // A two-wire adapter: nothing else to look for.
      detection.state = i2c.sdaStuck ? SocketState::HeldLow : SocketState::NothingAnswers;
      detection.findings.push_back(
          i2c.sdaStuck
              ? "SDA stuck low: it stays low after nine clocks and a STOP; check the line for a "
                "short to ground and that the chip sits the right way round"
              : "nothing answers: no control byte 0xA0..0xAE is acknowledged (SDA stays high on "
                "the ninth clock); check the chip's seating, the adapter's pull-up and the "
                "board's supply");
      return detection;
    }
  }
  SetAuxLine(false);
  detection.status = ProbeSpiStatus(lines);
  if (detection.status.answers()) {
    try {
      DetectSpi(detection, request, cancel);
    } catch (const ProbeStopped&) {
      // Nothing more to the port or the busy chip: the probe has said what it left.
      return detection;
    }
    SetSelect(true);
  } else {
    cancel.StopIfRaised();
    const MicrowireBitsProbe high = ProbeMicrowireAddressBits(lines, true);
    const MicrowireBitsProbe low = ProbeMicrowireAddressBits(lines, false);
    detection.bitsOrgHigh = high.addressBits;
    detection.bitsOrgLow = low.addressBits;
    const SpiStatusProbe& status = detection.status;
    if (high.addressBits && low.addressBits) {
      try {
        DetectMicrowire(detection, request, cancel);
      } catch (const ProbeStopped&) {
        return detection;
      }
    } else if (status.allLow() && high.lowFromStart && low.lowFromStart) {
      detection.state = SocketState::HeldLow;
      detection.findings.push_back(
          "data-out stuck low: the status register reads 0x00 and never shows its write-enable "
          "latch, and a 93-series READ sees the line low before any address bit; check the line "
          "for a short to ground and that the chip sits the right way round");
    } else if (status.allHigh() && !high.addressBits && !low.addressBits && !high.lowFromStart &&
               !low.lowFromStart) {
      detection.state = SocketState::NothingAnswers;
      detection.findings.push_back(
          "nothing answers: the data-out line reads high (status 0xFF, every byte 0xFF, no "
          "dummy 0 from a 93-series READ); check the chip's seating and the socket's supply");
    } else {
      detection.state = SocketState::Unrecognised;
      detection.findings.push_back(
          "something drives data-out, but not as a chip of either family: the 25-series status "
          "register read " +
          HexText(status.before, 2) + ", " + HexText(status.enabled, 2) +
          " after write enable and " + HexText(status.disabled, 2) +
          " after write disable, and a 93-series READ showed no dummy 0 at both ORG levels; check "
          "the chip's seating and that it is a part lpt-eeprom chips lists");
    }
    SetSelect(false);
  }
  SetAuxLine(false);
  if (detection.state == SocketState::Chip) detection.findings.push_back(PartLine(detection));
  return detection;
}

}  // namespace lpt
