#pragma once
// Intel HEX images: data (00), end of file (01), extended segment (02) and
// extended linear (04) address records; start-address records (03, 05) are
// accepted and ignored.
#include <cstdint>
#include <string>
#include <vector>

namespace lpt {

struct HexImage {
  std::vector<uint8_t> bytes;  // bytes no record sets hold 0xFF, the erased state
  uint32_t bytesSet = 0;
  std::vector<bool> taken;  // which bytes a record sets
  // What a person should know about a file that is taken all the same
  // (an S-record file that ends on its count record); empty for none.
  std::string note;
};

// The bytes a HEX text sets inside [first, first + size), in that order.
// Throws UsageError naming fileName and the line for a malformed record (an
// empty data record, an address or start record of the wrong length, an
// end-of-file record with data or an address), a bad checksum, a record
// reaching outside the range (limitText says what the range is), a byte set
// twice, anything but blank lines after the end-of-file record, or a missing
// end-of-file record.
HexImage ParseIntelHex(const std::string& text, const std::string& fileName, uint32_t first,
                       uint32_t size, const std::string& limitText);

// Records of 16 bytes from address first, extended linear address records
// where the upper 16 bits change, the end-of-file record; CR LF line ends.
std::string FormatIntelHex(const std::vector<uint8_t>& bytes, uint32_t first);

}  // namespace lpt
