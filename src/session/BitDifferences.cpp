/*
 * Tallies, for each of the eight bit positions, how often a compared byte expected 0 or 1 and how
 * often it read wrong, then words the result. Add has to see matching bytes too, because Text
 * calls a bit stuck only when its errors equal the number of bytes that expected the opposite
 * level.
 */
#include "session/BitDifferences.h"

#include "support/TextParse.h"

namespace lpt {

namespace {

// Addresses in messages have at least this many hex digits, as elsewhere.
constexpr int kAddressDigits = 3;

std::string Bytes(uint32_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

}  // namespace

void BitDifferences::Add(uint32_t address, uint8_t expected, uint8_t got) {
  for (size_t i = 0; i < bits_.size(); ++i) {
    Bit& bit = bits_[i];
    const bool want = (expected >> i) & 1, read = (got >> i) & 1;
    // Counted before the match check, so correct bytes also enter the totals that Text compares
    // against.
    ++(want ? bit.expectedOnes : bit.expectedZeros);
    if (want == read) continue;
    ++(read ? bit.readOne : bit.readZero);
    bit.lastWrong = address;
  }
}

bool BitDifferences::any() const {
  for (const Bit& bit : bits_) {
    if (bit.readOne + bit.readZero > 0) return true;
  }
  return false;
}

std::string BitDifferences::Text() const {
  // Stuck bits in one group each, the others bit by bit.
  std::string stuckHigh, stuckLow, others;
  auto add = [](std::string& list, const std::string& item, const char* separator) {
    if (!list.empty()) list += separator;
    list += item;
  };
  int high = 0, low = 0;
  for (size_t i = 0; i < bits_.size(); ++i) {
    const Bit& bit = bits_[i];
    const uint32_t wrong = bit.readOne + bit.readZero;
    const std::string number = std::to_string(i);
    if (wrong == 0) continue;
    // Tested before the stuck cases: a lone error in the only byte expecting that level would
    // otherwise count as stuck.
    if (wrong == 1) {
      add(others,
          "bit " + number + " only at " + HexText(bit.lastWrong, kAddressDigits) + ": read " +
              (bit.readOne ? "1 where 0 was expected" : "0 where 1 was expected"),
          "; ");
    } else if (bit.readZero == 0 && bit.readOne == bit.expectedZeros) {
      // For example, 0 expected in 4 bytes and 1 read in all 4 lands here; 1 read in just 3 of
      // them is random.
      add(stuckHigh, number, ", ");
      ++high;
    } else if (bit.readOne == 0 && bit.readZero == bit.expectedOnes) {
      add(stuckLow, number, ", ");
      ++low;
    } else {
      // Reached by two or more errors that go both ways or spare some byte expecting the same
      // level.
      add(others,
          "bit " + number + " random: wrong in " + Bytes(wrong) + " (" +
              std::to_string(bit.readOne) + " read 1, " + std::to_string(bit.readZero) + " read 0)",
          "; ");
    }
  }
  std::string text;
  if (high > 0) {
    add(text,
        (high == 1 ? "bit " : "bits ") + stuckHigh +
            " stuck at 1 (every byte that should hold 0 there read 1)",
        "; ");
  }
  if (low > 0) {
    add(text,
        (low == 1 ? "bit " : "bits ") + stuckLow +
            " stuck at 0 (every byte that should hold 1 there read 0)",
        "; ");
  }
  if (!others.empty()) add(text, others, "; ");
  return text;
}

}  // namespace lpt
