#pragma once
// What the workbench's log says of each socket after an operation on a
// gang board: its number, its outcome and the CRC-32 of what it holds.
#include <string>
#include <vector>

#include "session/ChipPlan.h"
#include "session/GangSession.h"

namespace lpt::workbench {

struct SocketLine {
  std::string text;  // "socket 2: verify failed: ...; CRC-32 0x1C291CA3"
  bool failure = false;
};

// done: what a socket that ended as asked did ("read", "wrote and
// verified", "verified", "erased and checked").
std::vector<SocketLine> SocketLines(const ChipPlan& plan, const std::vector<SocketResult>& results,
                                    const std::string& done);

// The socket whose bytes the buffer shows: the first that failed with
// bytes read, else the first that was read; results.size() when none.
std::size_t ShownSocket(const std::vector<SocketResult>& results);

}  // namespace lpt::workbench
