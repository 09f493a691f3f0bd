#pragma once
// Radix text: numbers to text in any base with a field width, and back.
#include <cstdint>
#include <string>

namespace lpt {

// value written in base, cut or filled with '0' on the left to width
// characters (at most 33); width <= 0 gives the significant digits alone.
// A base below 2 gives width zeros, or "0". Never throws.
std::string IntToBase(uint32_t value, uint32_t base, int32_t width);

// text read in base, last character weighing 1; characters that are not
// digits of the base are skipped but keep their place. Any overflow, an
// empty text or a base below 2 gives 0. Never throws.
uint32_t BaseToInt(const std::string& text, int32_t base);

void StrUnitStartUp();
void StrUnitShutDown();

}  // namespace lpt
