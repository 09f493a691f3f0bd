#pragma once
// The file name endings the image readers take, as the README lists them,
// and the file box choice each belongs to: what both windows' file boxes
// must offer.
#include "formats/ImageFile.h"

namespace lpt::test {

struct ImageEnding {
  const char* ending;
  ImageFormat format;
  const char* boxChoice;  // the file box's choice for the format
};

inline constexpr ImageEnding kImageEndings[] = {
    {".bin", ImageFormat::Binary, "Binary"},      {".hex", ImageFormat::IntelHex, "Intel HEX"},
    {".ihx", ImageFormat::IntelHex, "Intel HEX"}, {".ihex", ImageFormat::IntelHex, "Intel HEX"},
    {".s19", ImageFormat::SRecord, "S-record"},   {".s28", ImageFormat::SRecord, "S-record"},
    {".s37", ImageFormat::SRecord, "S-record"},   {".srec", ImageFormat::SRecord, "S-record"},
    {".mot", ImageFormat::SRecord, "S-record"},
};

}  // namespace lpt::test
