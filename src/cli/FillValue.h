#pragma once
// fill --value: the word in hex digits, with or without 0x ("55" is 0x55,
// as in the window's edit box), no wider than the plan's word.
#include <cstdint>
#include <string>

#include "cli/ChipOptions.h"

namespace lpt::cli {

// Throws UsageError naming the text and the widest value.
uint32_t ParseFillValue(const std::string& text, const ChipPlan& plan);

}  // namespace lpt::cli
