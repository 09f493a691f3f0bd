#pragma once
// One chip command's hold on the socket: the port chosen and checked, the
// program's modules started, the socket powered; and, however the command
// ends, the socket powered down and the modules shut down again.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "chips/Adapter.h"
#include "program/Modules.h"
#include "session/AccessProfile.h"
#include "session/ChipPlan.h"
#include "session/SessionUi.h"
#include "sim/SimConfig.h"
#include "sim/Trace.h"

namespace lpt {

// The register trace of one operation, for a front end that shows what
// reached the chip (the workbench's Bus pane): kept in memory from the end
// of the check before the command to the power-down, where the port keeps
// one (the simulated socket). Apart from --trace, which goes to a file and
// which it gives way to.
struct BusTrace {
  bool record = false;     // asked for (a large part's trace would be huge)
  bool available = false;  // the session's port keeps a trace
  sim::Trace trace;        // what was recorded, once the session has closed
};

// How a session reaches the socket and what it keeps.
struct SessionOptions {
  std::optional<std::string> port;  // wins over LPT_EEPROM_PORT
  std::optional<std::string> base;
  // The adapter (a built-in name or a profile file); wins over
  // LPT_EEPROM_ADAPTER; neither: the socket's own wiring.
  std::optional<std::string> adapter;
  std::string trace;     // VCD of the simulated socket, written at the end
  bool yes = false;      // a change on a real port goes ahead without asking
  bool verbose = false;  // the port start-up report goes to the front end
  // How the lines are driven; the reference path unless a front end asks.
  AccessProfile access;
  bool force = false;       // a socket that fails the check before the command is used anyway
  BusTrace* bus = nullptr;  // where the session keeps the operation's trace; none without
  // The front end waits for a chip itself (CheckAnswers), so the session
  // opens on an empty socket without the check.
  bool waitsForChip = false;
  // The front end drives every socket of a gang board itself (GangSession);
  // any other session refuses a gang adapter.
  bool gang = false;
};

class FastChip;

// The start-up chain could not get port access; it has said why.
class NoPortAccess : public std::runtime_error {
 public:
  NoPortAccess() : std::runtime_error("no access to the parallel port") {}
};

class ChipSession {
 public:
  // Chooses the port from --port, LPT_EEPROM_PORT and --base (a bad value
  // throws UsageError before any port access); on a real port asks ui before
  // a command that changes the chip (change says what it does, empty for
  // reads); starts the modules (NoPortAccess) and powers the socket, on the
  // path the options choose (on the fast path the port is timed first). Then
  // checks that the socket answers as the plan's part would
  // (CheckChipAnswers; with a change, CheckChipSize too): where it does not, throws
  // ChipNotAnswering, or with force warns and goes on. options and ui must outlive the session.
  ChipSession(const SessionOptions& options, const ChipPlan& plan, const std::string& change,
              SessionUi& ui);
  // A session on whatever the socket holds, no part chosen and so no check
  // (detect): "sim" alone simulates the simulated socket's default chip.
  // simChip: what "sim" alone simulates (the self-test: "loopback").
  ChipSession(const SessionOptions& options, const std::string& change, SessionUi& ui,
              std::string_view simChip = sim::kDefaultSimChip);
  // The adapter the session drives.
  const Adapter& adapter() const { return adapter_; }
  ~ChipSession();
  ChipSession(const ChipSession&) = delete;
  ChipSession& operator=(const ChipSession&) = delete;

  // Powers down (lines low, then supply off), shuts the modules down (the
  // simulated chip's image is stored then) and writes the trace. Throws a
  // failure to power down, after doing every step it can; a failure to store
  // the image or the trace is reported after the command's outcome and ends
  // it with exit code 4 (SessionUi::ReportAfterwards).
  void Close();

  // For a front end that waits for a chip and takes one after another
  // (produce): the socket's power off (lines low, then supply) and on again
  // between chips, and the check before a command run again: empty when
  // the socket answers as the plan's part would, else what was seen;
  // with changes, also that it is no smaller part (a marker is written and
  // restored, as before every command that changes the chip).
  void PowerDown();
  void PowerUp();
  std::string CheckAnswers(bool changes = false);

  // The fast path's engine while the session is on it; nullptr on the
  // reference path.
  FastChip* fast() { return fast_.get(); }

  // The operation's trace for options.bus: from now on (what was kept
  // before is dropped), and handed over after the power-down. The session
  // starts it after its own check; a front end that checks the sockets
  // itself (GangSession) starts it again after that.
  void StartBusTrace();

 private:
  void Open(std::string_view simChip, const std::string& change, const ChipPlan* plan);
  // The check that the socket answers as the plan's part would, and before
  // a command that changes the chip, that it is not a smaller part.
  void CheckBeforeCommand(bool changes);
  void TakeBusTrace();

  const SessionOptions& options_;
  SessionUi& ui_;
  Adapter adapter_;
  const ChipPlan* plan_ = nullptr;
  ModuleChain chain_;
  std::unique_ptr<FastChip> fast_;
  bool powered_ = false;
  bool driven_ = false;  // the lines were driven: they are left at their exit levels
  bool open_ = true;
  bool busTraced_ = false;
};

// Fails before the chip is touched when a command's output file could not be
// written, so that a long read is not wasted: UsageError naming what (the
// option) for a missing folder or a folder given as the file, FileError
// (access denied) for a read-only file.
void CheckOutputFile(const std::string& path, const std::string& what = "output file");

}  // namespace lpt
