#pragma once
// A range read more than once, to find out whether the socket reads the
// same each time: through a worn socket, long leads or a test clip a read
// comes back different now and then, and a dump that is silently wrong is
// lost data once it is written to the replacement chip. The passes are
// compared bit by bit: which bytes differ, which of their bits, in how many
// passes and which way, and the bitwise majority.
#include <cstdint>
#include <string>
#include <vector>

#include "session/Cancel.h"
#include "session/ChipPlan.h"
#include "session/Progress.h"

namespace lpt {

class ChipSession;

// Which way a bit's odd passes read it: 1 where most passes read 0 (a line
// that floats up, a contact that opens), 0 where most read 1 (a line pulled
// low), or both (noise; or as many passes each way).
enum class FlipWay { Up, Down, Both };

struct UnstableBit {
  int bit = 0;
  uint32_t ones = 0;  // passes that read it 1
};

struct UnstableByte {
  uint32_t address = 0;        // chip address
  std::vector<uint8_t> reads;  // one per pass, in order
  uint8_t majority = 0;
  std::vector<UnstableBit> bits;  // the bits that differ between passes, lowest first
  FlipWay way = FlipWay::Both;
};

struct PassComparison {
  uint32_t passes = 0;
  // The range with each bit as most passes read it; where as many passes
  // read it each way (an even number of passes), as the first pass did.
  std::vector<uint8_t> majority;
  std::vector<UnstableByte> unstable;  // in address order
  bool agreed() const { return unstable.empty(); }
  // Some bit read as often one way as the other: no majority for it.
  bool tied() const;
};

// passes: each the plan's range in chip order, as many as read (two or more).
PassComparison ComparePasses(const ChipPlan& plan, const std::vector<std::vector<uint8_t>>& passes);

// Reads the range count times on the session's path, one after the other
// in the one session; progress advances by count times the range.
std::vector<std::vector<uint8_t>> ReadPasses(ChipSession& session, const ChipPlan& plan,
                                             uint32_t count, Progress& progress,
                                             const CancelFlag& cancel);

// "3 of 512 bytes read differently in 3 passes"
std::string DisagreementText(const ChipPlan& plan, const PassComparison& comparison);
// The stability map: a heading, one line per unstable byte (its address,
// each pass's read, which bits flipped in how many passes, and whether one
// way only) and what the flips point to. Lines end in '\n'.
std::string StabilityMap(const PassComparison& comparison);
// "0x012, 0x0A0 and 0x101": the bytes the majority decided, the first
// limit of them by address and a count of the rest.
std::string DecidedBytesText(const PassComparison& comparison, size_t limit = 16);

}  // namespace lpt
