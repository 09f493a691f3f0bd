#pragma once
// The Bus pane: what the simulated chip was told in the last operation,
// decoded from the socket's register trace into one row per instruction
// (a run of status or ready polls is one row). The decoder names the
// instructions (sim/Decoder.h); the pane only puts them into words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "session/ChipPlan.h"
#include "sim/Trace.h"

namespace lpt::workbench {

struct BusRow {
  uint64_t ns = 0;   // from the first event of the trace
  std::string text;  // "WRITE 0x0010: 16 bytes 5A 5A ...", "RDSR x12: 0x03 .. 0x00"
};

// At most maxRows rows; a last row says how many were left out.
std::vector<BusRow> DescribeBus(const sim::Trace& trace, const ChipPlan& plan,
                                size_t maxRows = 2000);

// "12.345 ms"
std::string BusTime(uint64_t ns);

}  // namespace lpt::workbench
