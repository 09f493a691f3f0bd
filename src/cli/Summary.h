#pragma once
// The figures in a summary: how long the whole command took and how much a
// write skipped; the check values of the range come from formats/WordOrder.h,
// so that two dumps can be compared by eye.
#include <cstdint>
#include <string>

#include "formats/WordOrder.h"

namespace lpt::cli {

// "(4.1 s)": the whole command so far.
std::string TookText();

// ": 448 of them already held their values and were skipped" after a write
// that skipped bytes; empty otherwise.
std::string SkippedText(uint64_t skipped);

}  // namespace lpt::cli
