#pragma once
// The window's own module: the mode in which its commands open existing
// files, the Microwire geometry they fix, the digit alphabets of the byte
// table, and where the SPI write finds its image.
#include <cstdint>
#include <string>

#include "support/BinaryFile.h"

namespace lpt {

// Read-write from program start; the SPI commands and the Microwire write set
// it to read-only for good.
extern OpenMode FileOpenMode;

// The image the SPI write copies into the chip. The program entry sets it
// from --content, LPT_EEPROM_CONTENT or DefaultContentPath().
extern std::string ContentPath;

// Windows: the fixed absolute path; Linux: the same folders under $HOME.
std::string DefaultContentPath();
// The option wins over the environment value; an empty environment value
// counts as unset. An empty option throws UsageError.
std::string ContentPathFrom(const std::string* option, const char* environment);

// What the window's Microwire commands drive: 256 words of 16 bits behind
// 8 address bits (a 93C66 in x16 organisation).
inline constexpr int32_t kMwCommandWordCount = 256;
inline constexpr int32_t kMwCommandAddressBits = 8;
inline constexpr int32_t kMwCommandWordBits = 16;
void SetMicrowireGeometry();

// Sixteen hexadecimal digits each, every digit once. Character n (from 1) of
// ColumnDigits is the second digit of column n; the row alphabets give the
// first digit of row n, one for odd columns and one for even ones.
inline constexpr char ColumnDigits[] = "0123456789ABCDEF";
inline constexpr char OddColumnRowDigits[] = "FEDCBA9876543210";
inline constexpr char EvenColumnRowDigits[] = "7F3B5D196E2A4C08";
inline constexpr int kTableSide = 16;

// The two digits of the table entry at column and row (both 1..16); outside
// that range RangeError.
std::string HexPairCell(int column, int row);

void mainStartUp();
void mainShutDown();

}  // namespace lpt
