/*
 * Reads a chip range several times and works out, bit by bit, where the reads disagree. ReadPasses
 * collects the reads, ComparePasses turns them into a majority image and a list of unstable bytes,
 * and the text functions word that comparison for a person. The way of a flip is found per bit,
 * joined per byte, and joined once more over the bytes for the closing verdict. No state is kept
 * between calls.
 */
#include "session/ReadPasses.h"

#include <algorithm>

#include "session/ChipAccess.h"

namespace lpt {

namespace {

constexpr int kByteBits = 8;
// Addresses in messages have at least this many hex digits, as elsewhere.
constexpr int kAddressDigits = 3;

// The way a bit's fewer passes read it; Both on a tie.
FlipWay WayOf(const UnstableBit& bit, uint32_t passes) {
  // With 3 passes, ones = 1 leaves zeros = 2 and gives Up, and ones = 2 gives Down. With 4 passes,
  // ones = 2 is a tie and gives Both.
  const uint32_t zeros = passes - bit.ones;
  if (bit.ones == zeros) return FlipWay::Both;
  return bit.ones < zeros ? FlipWay::Up : FlipWay::Down;
}

// Both absorbs: once two ways differ, no later join brings back Up or Down. A chain of joins must
// therefore start from a real way.
FlipWay Joined(FlipWay a, FlipWay b) {
  return a == b ? a : FlipWay::Both;
}

std::string PassesText(uint32_t count, uint32_t passes) {
  return std::to_string(count) + " of " + std::to_string(passes) + " passes";
}

// "bit 5 read 1 in 1 of 3 passes": the value fewer passes read, or on a
// tie the ones.
std::string BitText(const UnstableBit& bit, uint32_t passes) {
  const uint32_t zeros = passes - bit.ones;
  const bool ones = bit.ones <= zeros;
  return "bit " + std::to_string(bit.bit) + " read " + (ones ? "1" : "0") + " in " +
         PassesText(ones ? bit.ones : zeros, passes);
}

std::string WayText(FlipWay way) {
  switch (way) {
    case FlipWay::Up:
      return "one way only, 0 to 1";
    case FlipWay::Down:
      return "one way only, 1 to 0";
    case FlipWay::Both:
      break;
  }
  return "both ways";
}

// What the flips of every unstable byte point to.
std::string Verdict(const PassComparison& comparison) {
  // A tied bit has the way Both, which the switch below would word as noise, so ties are answered
  // first. At least one unstable byte is needed, since front() is taken without a test.
  if (comparison.tied()) {
    return "some bits read as often one way as the other; an odd number of passes tells which "
           "way they flip\n";
  }
  FlipWay way = comparison.unstable.front().way;
  for (const UnstableByte& byte : comparison.unstable) way = Joined(way, byte.way);
  switch (way) {
    case FlipWay::Up:
      return "every flip reads 1 where most passes read 0: the line floats high now and then, as "
             "through a contact that opens\n";
    case FlipWay::Down:
      return "every flip reads 0 where most passes read 1: the line is pulled low now and then\n";
    case FlipWay::Both:
      break;
  }
  return "the flips go both ways: noise on the line, or a contact that comes and goes\n";
}

}  // namespace

bool PassComparison::tied() const {
  for (const UnstableByte& byte : unstable) {
    for (const UnstableBit& bit : byte.bits) {
      if (bit.ones * 2 == passes) return true;
    }
  }
  return false;
}

PassComparison ComparePasses(const ChipPlan& plan,
                             const std::vector<std::vector<uint8_t>>& passes) {
  PassComparison comparison;
  comparison.passes = static_cast<uint32_t>(passes.size());
  comparison.majority = passes.front();
  const uint32_t count = comparison.passes;
  for (size_t at = 0; at < passes.front().size(); ++at) {
    uint8_t differ = 0;
    // Comparing with the first pass alone finds each unstable bit: if two passes differ in a bit,
    // one of them differs from the first. Reads 0x21, 0x01, 0x01 give differ 0x20; bit 5 has ones
    // = 1 and zeros = 2, so the majority becomes 0x01 and the way Up.
    for (const std::vector<uint8_t>& pass : passes) differ |= pass[at] ^ passes.front()[at];
    if (differ == 0) continue;
    UnstableByte byte;
    byte.address = plan.offset + static_cast<uint32_t>(at);
    // Starting from the first pass keeps stable and tied bits as that pass read them; the two
    // tests below change a bit on a strict majority only.
    uint8_t majority = passes.front()[at];
    for (int bit = 0; bit < kByteBits; ++bit) {
      const uint8_t mask = static_cast<uint8_t>(1u << bit);
      if ((differ & mask) == 0) continue;
      UnstableBit flipped{bit, 0};
      for (const std::vector<uint8_t>& pass : passes) flipped.ones += (pass[at] & mask) ? 1 : 0;
      const uint32_t zeros = count - flipped.ones;
      if (flipped.ones > zeros) majority |= mask;
      if (flipped.ones < zeros) majority &= static_cast<uint8_t>(~mask);
      // way starts as Both, which would absorb the rest, so the first bit sets it and later ones
      // join.
      byte.way =
          byte.bits.empty() ? WayOf(flipped, count) : Joined(byte.way, WayOf(flipped, count));
      byte.bits.push_back(flipped);
    }
    for (const std::vector<uint8_t>& pass : passes) byte.reads.push_back(pass[at]);
    byte.majority = majority;
    comparison.majority[at] = majority;
    comparison.unstable.push_back(std::move(byte));
  }
  return comparison;
}

std::vector<std::vector<uint8_t>> ReadPasses(ChipSession& session, const ChipPlan& plan,
                                             uint32_t count, Progress& progress,
                                             const CancelFlag& cancel) {
  std::vector<std::vector<uint8_t>> passes;
  passes.reserve(count);
  for (uint32_t pass = 0; pass < count; ++pass) {
    passes.push_back(ReadChip(session, plan, progress, cancel));
  }
  return passes;
}

std::string DisagreementText(const ChipPlan& plan, const PassComparison& comparison) {
  return std::to_string(comparison.unstable.size()) + " of " + std::to_string(plan.length) +
         " bytes read differently in " + std::to_string(comparison.passes) + " passes";
}

std::string StabilityMap(const PassComparison& comparison) {
  std::string map = "stability map of " + std::to_string(comparison.passes) +
                    " passes (address: each pass's read; the bits that flipped):\n";
  for (const UnstableByte& byte : comparison.unstable) {
    map += "  " + HexText(byte.address, kAddressDigits) + ":";
    for (uint8_t read : byte.reads) {
      map += ' ';  // apart from the digits: g++ 12 warns about the operator+ chain
      // The map shows bare digits, so the leading 0x is cut off.
      map += HexText(read, 2).substr(2);
    }
    map += "  ";
    for (size_t i = 0; i < byte.bits.size(); ++i) {
      if (i > 0) map += ", ";
      map += BitText(byte.bits[i], comparison.passes);
    }
    map += "; " + WayText(byte.way) + "\n";
  }
  return map + Verdict(comparison);
}

std::string DecidedBytesText(const PassComparison& comparison, size_t limit) {
  const size_t shown = std::min(limit, comparison.unstable.size());
  std::string text;
  for (size_t i = 0; i < shown; ++i) {
    // The word "and" goes before the last address only if the list is complete. With 20 bytes and
    // limit 16, commas join the sixteen addresses and " and 4 more" ends the text.
    if (i > 0) text += i + 1 == shown && shown == comparison.unstable.size() ? " and " : ", ";
    text += HexText(comparison.unstable[i].address, kAddressDigits);
  }
  if (shown < comparison.unstable.size()) {
    text += " and " + std::to_string(comparison.unstable.size() - shown) + " more";
  }
  return text;
}

}  // namespace lpt
