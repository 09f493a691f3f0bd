/*
 * Turns the results of a run over several sockets into log lines, and picks the one socket whose
 * bytes stand for the run.
 */
#include "workbench/SocketLines.h"

#include "formats/WordOrder.h"

namespace lpt::workbench {

std::vector<SocketLine> SocketLines(const ChipPlan& plan, const std::vector<SocketResult>& results,
                                    const std::string& done) {
  std::vector<SocketLine> lines;
  for (const SocketResult& result : results) {
    std::string text = "socket " + std::to_string(result.socket) + ": ";
    switch (result.outcome) {
      case SocketOutcome::Done:
        text += done;
        break;
      case SocketOutcome::LeftOut:
        text += "left out: " + result.problem;
        break;
      case SocketOutcome::Failed:
        text += result.problem;
        break;
    }
    // Added whatever the outcome, so a failed socket that still gave bytes shows their checksum
    // too.
    if (!result.bytes.empty()) text += "; " + ChecksumText(plan, result.bytes);
    for (const std::string& note : result.notes) text += "; " + note;
    lines.push_back({text, result.outcome == SocketOutcome::Failed});
  }
  return lines;
}

// The first failed socket with bytes wins, else the first with bytes. If 0 is done with bytes, 1
// failed without and 2 failed with bytes, the result is 2. results.size() means no socket has
// bytes, so check before indexing.
std::size_t ShownSocket(const std::vector<SocketResult>& results) {
  std::size_t first = results.size();
  for (std::size_t n = 0; n < results.size(); ++n) {
    if (results[n].bytes.empty()) continue;
    if (results[n].outcome == SocketOutcome::Failed) return n;
    if (first == results.size()) first = n;
  }
  return first;
}

}  // namespace lpt::workbench
