#pragma once
// Text helpers shared by the option parsers and the reports: one way to read
// a number and to say what was expected, lower-casing, hex text, indenting.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lpt {

// A number as every option takes it: decimal digits, or 0x (0X) and hex
// digits; no sign, no spaces, leading zeros allowed. nullopt for anything
// else and for a value outside min..max.
std::optional<uint64_t> ParseNumber(std::string_view text, uint64_t min, uint64_t max);

// What a refused number should have been, worded alike for every option:
// "expected a number from MIN to MAX (decimal or 0x hex)". hexBounds shows
// the bounds other than 0 as 0x text (port numbers, 32-bit limits).
std::string NumberExpected(uint64_t min, uint64_t max, bool hexBounds = false);

// ASCII letters lower-cased, every other byte as it is.
std::string Lower(std::string_view text);

// "0x1A0"; digits pads with zeros to at least that many hex digits.
std::string HexText(uint32_t value, int digits = 0);

// Each line of text (a last line without '\n' too) with indent before it
// and '\n' after it.
std::string IndentLines(std::string_view text, std::string_view indent);

}  // namespace lpt
