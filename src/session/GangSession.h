#pragma once
// A chip session on a gang board: one port, several sockets, each with its
// own select and data-out and the other lines shared (chips/Adapter.h).
// Every socket is checked before the command as a single socket is; then
// the operations serve every socket in use at once: one clocked read gives
// every chip's bits, a page (25xx) or word (93xx) that is the same for the
// chips that need it goes to all of them in one transfer, pages that
// differ go to one chip at a time, and every chip's ready poll reads its
// own data-out, the next page waiting for the slowest. A chip that fails
// (a verify that differs, a cycle that never ends) is named by its socket
// and the others finish. Each socket's outcome comes back on its own.
//
// What it offers a front end: GangSession (open, check per socket, Read,
// Write, Verify, Close), the per-socket SocketResult with its outcome,
// exit code and CRC-32, and WorstExitCode for the command's own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/Cancel.h"
#include "session/ChipAccess.h"
#include "session/ChipPlan.h"
#include "session/ChipSession.h"
#include "session/Progress.h"
#include "session/SessionUi.h"
#include "session/WriteAndVerify.h"

namespace lpt {

class FastChip;

struct GangOptions {
  // An empty socket is left out (and said so) rather than refused.
  bool skipEmpty = false;
  // The front end waits for chips itself (produce): the session opens
  // without the check, and CheckAgain looks at the sockets.
  bool waitsForChips = false;
};

enum class SocketOutcome {
  Done,     // the operation ended as asked (a write verified)
  LeftOut,  // empty, left out as --gang-skip-empty says
  Failed,   // its verify differs, or its chip stayed busy; the others went on
};

struct SocketResult {
  std::size_t socket = 0;  // 1 for socket 1
  SocketOutcome outcome = SocketOutcome::Done;
  std::string problem;  // LeftOut and Failed: what was seen
  int exitCode = 0;     // this socket's outcome as the command's exit code
  // A read: the range; a verify or a verified write: the range as it read
  // back. Empty where nothing was read.
  std::vector<uint8_t> bytes;
  uint32_t crc32 = 0;  // of bytes, in chip order
  uint64_t written = 0, skipped = 0;
  Mismatch mismatch;
  std::vector<std::string> notes;  // "block protection cleared ..."
};

// The highest exit code of the sockets: the command's.
int WorstExitCode(const std::vector<SocketResult>& results);

class GangSession {
 public:
  // Opens the port on the gang adapter (the options' adapter must be one;
  // the fast path only; the 24-series is refused, as its chips would share
  // SDA at one address), powers the board and checks every socket as a
  // single socket is checked (with change, also its size). An empty socket
  // is named by its number and left out with skipEmpty, else the command
  // is refused (ChipNotAnswering, exit code 5); so is a socket that answers
  // otherwise than the part (with force: a warning, and it is used). At
  // least one socket must hold a chip.
  GangSession(const SessionOptions& options, const ChipPlan& plan, const std::string& change,
              SessionUi& ui, const GangOptions& gang = {});
  ~GangSession();
  GangSession(const GangSession&) = delete;
  GangSession& operator=(const GangSession&) = delete;

  std::size_t sockets() const { return results_.size(); }
  // Bit n: socket n+1 holds a chip that passed its check.
  uint8_t inUse() const { return inUse_; }
  // The sockets as the check left them: LeftOut ones with their problem.
  const std::vector<SocketResult>& checked() const { return results_; }
  ChipSession& session() { return *session_; }

  // Sockets (bit n: socket n+1) the commands leave out until the next
  // CheckAgain, though they hold a chip (produce: no value is left for it).
  void LeaveOut(uint8_t sockets, const std::string& why);

  // Every socket in use read at once: each result's bytes and CRC-32.
  std::vector<SocketResult> Read(Progress& progress, const CancelFlag& cancel);
  // A write, erase or fill, then the verify, per socket. requests: one for
  // every socket, or one per socket of the board (its own serial); every
  // one of the same kind and set. Stages as WriteAndVerify.
  std::vector<SocketResult> Write(const std::vector<WriteRequest>& requests,
                                  StageProgress& progress, const CancelFlag& cancel);
  // Reads every socket back and compares: expected, one for all or one
  // per socket; set as WriteRequest's.
  std::vector<SocketResult> Verify(const std::vector<std::vector<uint8_t>>& expected,
                                   const std::vector<bool>& set, Progress& progress,
                                   const CancelFlag& cancel);

  // For a front end that takes one batch after another (produce): the
  // lines to rest (a board with its own supply keeps it) and up again, and
  // the check of every socket run again, which refuses nothing: an empty
  // socket is LeftOut, one that answers otherwise or stays busy Failed,
  // each with its problem; inUse() follows.
  void PowerDown();
  void PowerUp();
  const std::vector<SocketResult>& CheckAgain(bool changes);

  // Powers the board down and ends the session (ChipSession::Close).
  void Close();

 private:
  // refuse: throw for an empty socket (unless skipEmpty), a wrong part or
  // no chip at all, as before a command; else only mark them.
  void CheckSockets(bool changes, const GangOptions& gang, bool refuse);
  std::vector<SocketResult> Fresh() const;
  // Every socket in sockets read at once, in chunks, for the plan's range.
  std::vector<std::vector<uint8_t>> ReadAll(uint8_t sockets, Progress& progress,
                                            const CancelFlag& cancel);
  FastChip& fast();

  SessionOptions options_;
  ChipPlan plan_;
  std::unique_ptr<ChipSession> session_;
  std::vector<SocketResult> results_;
  uint8_t inUse_ = 0;
};

}  // namespace lpt
