#pragma once
// Motorola S-record images: S1, S2 and S3 data records (16-, 24- and 32-bit
// addresses), S5 and S6 record counts, S7, S8 and S9 ends. An S0 header is
// checked and ignored.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/IntelHex.h"

namespace lpt {

// The bytes an S-record text sets inside [first, first + size). Throws
// UsageError naming fileName and the line for a malformed record, a bad
// checksum, a record reaching outside the range (limitText says what the
// range is), a byte set twice, a count record that does not match the data
// records before it, anything but blank lines after the end record, or a
// file that closes on neither an end record nor a count record. A file that
// closes on its count record, with no end record, is taken (srec_cat writes
// them) with a note saying so.
HexImage ParseSRecord(const std::string& text, const std::string& fileName, uint32_t first,
                      uint32_t size, const std::string& limitText);

// An empty S0 header, records of 16 bytes from address first with the
// narrowest address that holds the last one (S1, S2 or S3), the count (S5,
// or S6 past 65535 records) and the matching end (S9, S8 or S7) with
// address 0; CR LF line ends, as the Intel HEX writer uses.
std::string FormatSRecord(const std::vector<uint8_t>& bytes, uint32_t first);

}  // namespace lpt
