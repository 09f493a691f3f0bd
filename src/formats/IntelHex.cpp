/*
 * Turns Intel HEX text into an image of a fixed range, and bytes back into HEX text. The reader
 * goes line by line: RecordBytes decodes and checks one record, then ParseIntelHex applies it,
 * carrying the base address and the end-of-file line from record to record. A broken rule throws,
 * so a caller gets a complete image or none. The writer sends its records through one lambda,
 * which adds up the checksum while it prints the digits.
 */
#include "formats/IntelHex.h"

#include <algorithm>
#include <cstdio>

#include "chips/Catalogue.h"
#include "formats/RecordText.h"
#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr uint8_t kData = 0x00;
constexpr uint8_t kEndOfFile = 0x01;
constexpr uint8_t kExtendedSegment = 0x02;
constexpr uint8_t kStartSegment = 0x03;
constexpr uint8_t kExtendedLinear = 0x04;
constexpr uint8_t kStartLinear = 0x05;

// Byte count, two address bytes, type and checksum around the data.
constexpr size_t kRecordOverheadBytes = 5;
// Sets the writer's record size only; the reader takes data records of 1 to 255 bytes.
constexpr size_t kBytesPerRecord = 16;
constexpr uint32_t kAddressRecordBytes = 2;
constexpr uint32_t kStartRecordBytes = 4;
// The value 0x1000 gives base 0x10000 as a segment and 0x10000000 as a linear address.
constexpr uint32_t kSegmentShift = 4;
constexpr uint32_t kLinearShift = 16;

// The record's bytes, checksum included and checked.
std::vector<uint8_t> RecordBytes(const std::string& line, const LineError& fail) {
  // fail does not return, so each check can rely on those before it.
  if (line.empty() || line[0] != ':') fail("a record must start with ':'");
  if ((line.size() - 1) % 2 != 0) fail("odd number of hex digits");
  std::vector<uint8_t> bytes;
  for (size_t i = 1; i + 1 < line.size(); i += 2) {
    const int high = HexDigit(line[i]), low = HexDigit(line[i + 1]);
    if (high < 0 || low < 0) fail(line.substr(i, 2) + " is not a hex byte");
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  // The minimum is tested first so that bytes[0] exists. A count byte of 0x10 then calls for 21
  // bytes in all.
  if (bytes.size() < kRecordOverheadBytes || bytes.size() != bytes[0] + kRecordOverheadBytes) {
    fail("record length does not match its byte count");
  }
  uint8_t sum = 0;
  for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
  if (sum != 0) {
    const uint8_t given = bytes.back();
    // sum is how far the total overshoots a multiple of 256: with 0x05 given and a sum of 0x03,
    // the right checksum is 0x02.
    const uint8_t expected = static_cast<uint8_t>(given - sum);
    fail("bad checksum " + HexText(given) + " (expected " + HexText(expected) + ")");
  }
  return bytes;
}

}  // namespace

HexImage ParseIntelHex(const std::string& text, const std::string& fileName, uint32_t first,
                       uint32_t size, const std::string& limitText) {
  HexImage image{std::vector<uint8_t>(size, kErasedByte), 0, {}, {}};
  std::vector<bool> taken(size, false);
  // Stays in force until the next address record; a file without one uses its 16-bit offsets as
  // they are.
  uint32_t base = 0;
  size_t endLine = 0;  // the end-of-file record's line, once seen
  size_t lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Lines are split at '\n' alone, so CR LF text still has its '\r' here, which would otherwise
    // spoil the digit count.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.pop_back();
    }
    if (line.empty()) continue;
    const LineError fail(fileName, lineNumber);
    // Whatever follows the end would be dropped without a word: a second
    // image appended, or a file spliced wrongly.
    if (endLine != 0) {
      fail("text after the end-of-file record (line " + std::to_string(endLine) + ")");
    }
    const std::vector<uint8_t> record = RecordBytes(line, fail);
    const uint32_t count = record[0];
    const uint32_t offset = (uint32_t{record[1]} << 8) | record[2];
    const uint8_t type = record[3];
    // RecordBytes guarantees at least five bytes, so the header reads are in bounds. The checksum
    // follows the data, so count has to be checked before data is used.
    const uint8_t* data = record.data() + 4;
    switch (type) {
      case kData:
        if (count == 0) fail("a data record with no data");
        for (uint32_t i = 0; i < count; ++i) {
          // Added in 64 bits so that it cannot wrap: base 0xFFFF0000, offset 0xFFFF and i = 1 make
          // 0x100000000, which in 32 bits would pass for address 0.
          const uint64_t address = uint64_t{base} + offset + i;
          if (address < first || address >= uint64_t{first} + size) {
            fail("address " + HexText(static_cast<uint32_t>(address)) + " is outside " + limitText);
          }
          const uint32_t at = static_cast<uint32_t>(address - first);
          // Refused even when both records give the same value; it also keeps bytesSet equal to
          // the number of flags set.
          if (taken[at])
            fail("address " + HexText(static_cast<uint32_t>(address)) + " is set twice");
          taken[at] = true;
          image.bytes[at] = data[i];
          ++image.bytesSet;
        }
        break;
      case kEndOfFile:
        if (count != 0 || offset != 0) {
          fail("the end-of-file record carries no data and address 0000 (:00000001FF)");
        }
        endLine = lineNumber;
        break;
      case kExtendedSegment:
      case kExtendedLinear:
        if (count != kAddressRecordBytes) {
          fail("an extended address record carries 2 bytes, not " + std::to_string(count));
        }
        // Replaces the earlier base, whichever kind of record set it; the two kinds do not add up.
        base = ((uint32_t{data[0]} << 8) | data[1])
               << (type == kExtendedLinear ? kLinearShift : kSegmentShift);
        break;
      case kStartSegment:
      case kStartLinear:
        if (count != kStartRecordBytes) {
          fail("a start address record carries 4 bytes, not " + std::to_string(count));
        }
        break;  // where a program would start: nothing for a memory image
      default:
        fail("unknown record type " + HexText(type));
    }
  }
  if (endLine == 0) {
    throw UsageError(fileName + ": no end-of-file record (:00000001FF); the file may be cut short");
  }
  image.taken = std::move(taken);
  return image;
}

std::string FormatIntelHex(const std::vector<uint8_t>& bytes, uint32_t first) {
  std::string text;
  auto record = [&text](uint8_t type, uint16_t offset, const uint8_t* data, size_t count) {
    uint8_t sum = static_cast<uint8_t>(count + (offset >> 8) + (offset & 0xFF) + type);
    char field[16];
    std::snprintf(field, sizeof field, ":%02X%04X%02X", static_cast<unsigned>(count),
                  static_cast<unsigned>(offset), type);
    text += field;
    for (size_t i = 0; i < count; ++i) {
      std::snprintf(field, sizeof field, "%02X", data[i]);
      text += field;
      sum = static_cast<uint8_t>(sum + data[i]);
    }
    // The negated sum brings the record's total to 0 modulo 256, as RecordBytes demands. The
    // end-of-file record adds up to 01 and so closes with FF.
    std::snprintf(field, sizeof field, "%02X\r\n", static_cast<uint8_t>(-sum) & 0xFF);
    text += field;
  };
  // Starting at 0 means that an image below 64 KiB gets no address record.
  uint32_t upper = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    const uint32_t address = first + static_cast<uint32_t>(i);
    if ((address >> kLinearShift) != upper) {
      upper = address >> kLinearShift;
      const uint8_t high[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
      record(kExtendedLinear, 0, high, 2);
    }
    // A record never crosses a 64 KiB boundary: its offset is 16 bits.
    size_t count = std::min(kBytesPerRecord, bytes.size() - i);
    // At address 0xFFF8 only 8 bytes are left, so the record is cut to 8; the next pass starts at
    // 0x10000 and first writes an address record holding 0001.
    const uint32_t toBoundary = 0x10000u - (address & 0xFFFFu);
    if (count > toBoundary) count = toBoundary;
    record(kData, static_cast<uint16_t>(address & 0xFFFFu), bytes.data() + i, count);
    i += count;
  }
  record(kEndOfFile, 0, nullptr, 0);
  return text;
}

}  // namespace lpt
