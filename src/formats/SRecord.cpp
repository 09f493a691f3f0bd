#include "formats/SRecord.h"

#include <algorithm>
#include <cstdio>

#include "chips/Catalogue.h"
#include "formats/RecordText.h"
#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr size_t kBytesPerRecord = 16;
constexpr uint32_t kMaxS5Count = 0xFFFF;
constexpr uint32_t kMaxS6Count = 0xFFFFFF;

// Address bytes of each record type, S0 to S9; 0 for the reserved S4.
constexpr size_t kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

bool IsData(int type) {
  return type >= 1 && type <= 3;
}
bool IsEnd(int type) {
  return type >= 7;
}

struct Record {
  int type = 0;
  uint32_t address = 0;  // for S5/S6: the count
  std::vector<uint8_t> data;
};

// One line, its byte count and checksum checked: the count byte counts the
// address, data and checksum bytes; the checksum is the ones' complement of
// the low byte of the sum of the count, address and data bytes.
Record ParseLine(const std::string& line, const LineError& fail) {
  if (line.size() < 2 || (line[0] != 'S' && line[0] != 's')) fail("a record must start with 'S'");
  if (line[1] < '0' || line[1] > '9' || line[1] == '4') {
    fail("unknown record type " + line.substr(0, 2));
  }
  Record record;
  record.type = line[1] - '0';
  if ((line.size() - 2) % 2 != 0) fail("odd number of hex digits");
  std::vector<uint8_t> bytes;
  for (size_t i = 2; i + 1 < line.size(); i += 2) {
    const int high = HexDigit(line[i]), low = HexDigit(line[i + 1]);
    if (high < 0 || low < 0) fail(line.substr(i, 2) + " is not a hex byte");
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  const size_t addressBytes = kAddressBytes[record.type];
  if (bytes.empty() || bytes.size() != size_t{bytes[0]} + 1 || bytes[0] < addressBytes + 1) {
    fail("record length does not match its byte count");
  }
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  const uint8_t expected = static_cast<uint8_t>(~sum);
  if (bytes.back() != expected) {
    fail("bad checksum " + HexText(bytes.back()) + " (expected " + HexText(expected) + ")");
  }
  for (size_t i = 0; i < addressBytes; ++i) record.address = (record.address << 8) | bytes[1 + i];
  record.data.assign(bytes.begin() + 1 + static_cast<std::ptrdiff_t>(addressBytes),
                     bytes.end() - 1);
  return record;
}

}  // namespace

HexImage ParseSRecord(const std::string& text, const std::string& fileName, uint32_t first,
                      uint32_t size, const std::string& limitText) {
  HexImage image{std::vector<uint8_t>(size, kErasedByte), 0, std::vector<bool>(size, false), {}};
  uint32_t dataRecords = 0;
  size_t endLine = 0;    // the end record's line, once seen
  size_t countLine = 0;  // the count record's line while no record follows it
  size_t lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.pop_back();
    }
    if (line.empty()) continue;
    const LineError fail(fileName, lineNumber);
    // Whatever follows the end would be dropped without a word: a second
    // file appended (cat a.s19 b.s19), or a file spliced wrongly.
    if (endLine != 0) fail("text after the end record (line " + std::to_string(endLine) + ")");
    const Record record = ParseLine(line, fail);
    countLine = 0;
    if (IsData(record.type)) {
      ++dataRecords;
      for (size_t i = 0; i < record.data.size(); ++i) {
        const uint64_t address = uint64_t{record.address} + i;
        if (address < first || address >= uint64_t{first} + size) {
          fail("address " + HexText(static_cast<uint32_t>(address)) + " is outside " + limitText);
        }
        const uint32_t at = static_cast<uint32_t>(address - first);
        if (image.taken[at])
          fail("address " + HexText(static_cast<uint32_t>(address)) + " is set twice");
        image.taken[at] = true;
        image.bytes[at] = record.data[i];
        ++image.bytesSet;
      }
    } else if (record.type == 5 || record.type == 6) {
      if (!record.data.empty()) fail("a count record carries no data");
      if (record.address != dataRecords) {
        fail("the count record says " + std::to_string(record.address) + " data records, " +
             std::to_string(dataRecords) + " came before it; the file may be cut or joined");
      }
      countLine = lineNumber;
    } else if (IsEnd(record.type)) {
      if (!record.data.empty()) fail("an end record carries no data");
      endLine = lineNumber;
    }
    // S0, the header: a name or a comment, nothing for the image.
  }
  if (endLine != 0) return image;
  // A file that closes on its count record is whole as far as any file can
  // tell: srec_cat writes no end record when its input has no start address.
  if (countLine == 0) {
    throw UsageError(fileName +
                     ": no end record (S7, S8 or S9) and no count record (S5 or S6) after the "
                     "last data record; the file may be cut short");
  }
  image.note = fileName + " has no end record (S7, S8 or S9); its count record (line " +
               std::to_string(countLine) + ") matches its " + std::to_string(dataRecords) +
               " data records, so it is taken as whole";
  return image;
}

std::string FormatSRecord(const std::vector<uint8_t>& bytes, uint32_t first) {
  std::string text;
  auto record = [&text](int type, uint32_t address, const uint8_t* data, size_t count) {
    const size_t addressBytes = kAddressBytes[type];
    const size_t length = addressBytes + count + 1;
    char field[16];
    std::snprintf(field, sizeof field, "S%d%02X", type, static_cast<unsigned>(length));
    text += field;
    uint8_t sum = static_cast<uint8_t>(length);
    for (size_t i = addressBytes; i-- > 0;) {
      const uint8_t b = static_cast<uint8_t>(address >> (8 * i));
      std::snprintf(field, sizeof field, "%02X", b);
      text += field;
      sum = static_cast<uint8_t>(sum + b);
    }
    for (size_t i = 0; i < count; ++i) {
      std::snprintf(field, sizeof field, "%02X", data[i]);
      text += field;
      sum = static_cast<uint8_t>(sum + data[i]);
    }
    std::snprintf(field, sizeof field, "%02X\r\n", static_cast<uint8_t>(~sum));
    text += field;
  };
  const uint64_t last = bytes.empty() ? first : uint64_t{first} + bytes.size() - 1;
  const int dataType = last <= 0xFFFF ? 1 : last <= 0xFFFFFF ? 2 : 3;
  record(0, 0, nullptr, 0);
  uint32_t records = 0;
  for (size_t i = 0; i < bytes.size(); i += kBytesPerRecord) {
    const size_t count = std::min(kBytesPerRecord, bytes.size() - i);
    record(dataType, first + static_cast<uint32_t>(i), bytes.data() + i, count);
    ++records;
  }
  if (records <= kMaxS5Count) {
    record(5, records, nullptr, 0);
  } else if (records <= kMaxS6Count) {
    record(6, records, nullptr, 0);
  }
  record(10 - dataType, 0, nullptr, 0);  // S9 ends S1 data, S8 ends S2, S7 ends S3
  return text;
}

}  // namespace lpt
