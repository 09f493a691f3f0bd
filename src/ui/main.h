#pragma once
// The window's own module: the mode in which its commands open existing
// files, the Microwire geometry they fix, and where the SPI write finds its
// image. The byte table's digit alphabets and HexPairCell are the core's
// (support/DumpText.h), so the command line prints the very same table.
#include <cstdint>
#include <string>

#include "support/BinaryFile.h"
#include "support/DumpText.h"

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

void mainStartUp();
void mainShutDown();

}  // namespace lpt
