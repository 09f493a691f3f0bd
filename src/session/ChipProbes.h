#pragma once
// Short read-only looks at whatever the powered socket holds, shared by the
// check before every chip command (ChipGuard) and by detect. None of them
// writes the memory or the status register: the 25xx probe only sets and
// clears the volatile write-enable latch, the 93xx probe starts a READ and
// drops it after the dummy 0.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chips/Catalogue.h"
#include "session/ProbeLines.h"

namespace lpt {

// A 25xx status register as read three times: as the chip is, after WREN
// and after WRDI. A chip shows its idle register (busy and bits 4..6 clear)
// and the write-enable latch set and cleared again; a floating data-out
// reads 0xFF every time, a data-out held low 0x00.
struct SpiStatusProbe {
  uint8_t before = 0;
  uint8_t enabled = 0;
  uint8_t disabled = 0;

  bool answers() const;
  bool allHigh() const { return before == 0xFF && enabled == 0xFF && disabled == 0xFF; }
  bool allLow() const { return before == 0 && enabled == 0 && disabled == 0; }
};
// Leaves the latch clear and the chip deselected.
SpiStatusProbe ProbeSpiStatus(ProbeLines& lines);

// The 25xx address width from reads framed both ways, for a chip that has
// answered ProbeSpiStatus. A part with two address bytes leaves data-out
// floating during its second address byte, so a READ framed with one
// address byte shows 0xFF first; a part with one address byte puts its data
// there at once. Where the content is 0xFF throughout, the reads cannot
// tell (addressBytes empty).
struct SpiWidthProbe {
  std::optional<int> addressBytes;  // 1 or 2
  std::string why;                  // what told it, for a person
  // The first bytes as a one-address-byte part would hold them: READ from 0
  // framed with one address byte.
  std::vector<uint8_t> narrowFromZero;
};
// narrowBytes: how many bytes of the one-byte READ from 0 to take (at least
// compareBytes + 2, at most 512); compareBytes: how many to read with a
// 16-bit address from 0x100.
SpiWidthProbe ProbeSpiAddressWidth(ProbeLines& lines, uint32_t narrowBytes, uint32_t compareBytes);

// The number of address bits a 93xx expects with ORG at the given level:
// after the start bit and READ's opcode, address zeros are clocked in one
// at a time until the chip drives its dummy 0. Data-out floats (reads
// high) until then.
// Leaves the chip deselected, the clock low and the ORG line at orgHigh.
MicrowireBitsProbe ProbeMicrowireAddressBits(ProbeLines& lines, bool orgHigh);

// The 93xx parts of the catalogue that take these address widths with ORG
// high and with ORG low (an A part takes its x8 width at both, a B part its
// x16 width), in catalogue order; an empty width matches no part.
std::vector<ChipInfo> MicrowirePartsTaking(std::optional<int> bitsOrgHigh,
                                           std::optional<int> bitsOrgLow);
// The 93xx parts with an ORG pin that take these widths when the pin is
// tied: at one width at both levels, as an A part (tied low) or a B part
// (tied high) does. No read tells such a part from the A or B part.
struct TiedOrgParts {
  std::vector<ChipInfo> parts;  // in catalogue order; empty where none fits
  bool low = false;             // tied low (x8), else high (x16)
};
TiedOrgParts MicrowirePartsTied(std::optional<int> bitsOrgHigh, std::optional<int> bitsOrgLow);
// The parts that answer with these widths, for a person: "93C46A, or a
// 93C46 with ORG tied low"; "93C76 or 93C86".
std::string MicrowirePartsText(std::optional<int> bitsOrgHigh, std::optional<int> bitsOrgLow);
// The 25xx parts that take this many address bytes, in catalogue order.
std::vector<ChipInfo> SpiPartsTaking(int addressBytes);
// "25010, 25020 or 25040".
std::string PartNames(const std::vector<ChipInfo>& parts);
// The sizes of the given parts, ascending, each once.
std::vector<uint32_t> SizesOf(const std::vector<ChipInfo>& parts);

// The value every byte holds, if they all hold the same (a floating
// data-out reads 0xFF throughout, a held-low one 0x00); else empty.
std::optional<uint8_t> UniformValue(const std::vector<uint8_t>& bytes);

}  // namespace lpt
