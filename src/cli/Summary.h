#pragma once
// The figures at the end of a summary: how long the whole command took and
// the check values of the range, so that two dumps can be compared by eye.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/ChipOptions.h"
#include "session/ChipAccess.h"

namespace lpt::cli {

// "CRC-32 0x1C291CA3"; with -v also ", SHA-256 " and its 64 hex digits.
// bytes are in chip order; the values are those of the file that holds
// them (16-bit words swapped for --word-order be), so that they match what
// crc32 or sha256sum say of a binary dump of the range.
std::string ChecksumText(const ChipPlan& plan, std::vector<uint8_t> bytes, bool verbose);

// "(4.1 s)": the whole command so far.
std::string TookText();

// ": 448 of them already held their values and were skipped" after a job
// that skipped bytes; empty otherwise.
std::string SkippedText(const WriteJob& job);

}  // namespace lpt::cli
