#pragma once
// The dump utilities' text, one formatter for every front end: the 16 x 16
// byte table and the bytes of a dump as source text, " $XY," entries. The
// window puts it into Memo1 with CR LF line breaks; the command line's
// `table` and `show` print it with LF.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lpt {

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

// kTableSide lines of kTableSide entries, each line followed by lineBreak.
std::string ByteTableText(std::string_view lineBreak);

// One entry per byte, capital digits; lineBreak follows every perLine-th
// entry (none for perLine 0) and the last one, so an empty lineBreak gives
// one unbroken run.
std::string BytesText(std::span<const uint8_t> bytes, size_t perLine, std::string_view lineBreak);

}  // namespace lpt
