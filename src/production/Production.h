#pragma once
// A production run: one chip after another in the socket, each with its
// own values from the job's pool. For each chip: wait until a chip of the
// job's part answers (polled, with a debounce), reserve the next value,
// write what differs and verify, record the outcome with the value's new
// state, then wait until the socket is empty again.
#include <cstdint>
#include <optional>
#include <string>

#include "production/Job.h"
#include "production/JobRecord.h"
#include "session/Cancel.h"
#include "session/ChipSession.h"
#include "session/GangSession.h"
#include "session/Progress.h"

namespace lpt {

// The points of a chip's cycle, in order; a front end may show them, a
// test may stop there.
enum class CycleStep {
  ChipFound,  // a chip answers, nothing reserved yet
  Reserved,   // its value is reserved, the chip not yet touched
  Written,    // written and read back, the outcome not yet recorded
  Recorded,   // the outcome and the value's state are in the record
  Removed,    // the socket is empty again
};

struct ChipOutcome {
  uint64_t count = 0;  // the chip's number in this run, from 1
  uint64_t index = 0;  // its value number in the pool, from 0
  std::string values;  // "serial=1002"
  bool verified = false;
  std::string outcome;     // "verified", "verify failed: 2 bytes differ, first at 0x011"
  double seconds = 0;      // from the chip's reservation to its outcome
  std::size_t socket = 0;  // a gang board's socket, from 1; 0 for a single socket
};

class ProductionUi {
 public:
  virtual ~ProductionUi() = default;
  // "waiting for a chip", "remove the chip"; said when it changes.
  virtual void Waiting(const std::string& what) = 0;
  virtual void Note(const std::string& line) = 0;
  virtual void ChipDone(const ChipOutcome& outcome) = 0;
  virtual void Step(CycleStep, uint64_t /*count*/) {}
  // The write and verify of each chip.
  virtual StageProgress& Progress() = 0;
};

struct ProductionOptions {
  std::optional<uint64_t> count;  // stop after this many chips
  uint32_t pollMs = 100;          // between two looks at the socket
  uint32_t debouncePolls = 3;     // looks in a row that must agree
  // A gang board: a cycle starts once every socket holds a chip, or once
  // the sockets that do have stayed the same this long (the last chips of
  // a batch).
  uint32_t gangSettleMs = 2000;
};

struct Tally {
  uint64_t verified = 0;
  uint64_t failed = 0;
  std::string end;  // why the run ended: "3 chips, as asked", "the pool is used up"
};

// Runs until options.count chips are done, the pool is used up, or cancel
// is raised while the run waits (a clean end, said in the tally). A cancel
// during a chip voids its value, records it and throws Cancelled after the
// socket is powered down; so does a port failure, rethrown.
Tally RunProduction(const Job& job, ChipSession& session, const ChipPlan& plan,
                    const std::vector<uint8_t>& image, const std::vector<bool>& set,
                    JobRecord& record, const ProductionOptions& options, ProductionUi& ui,
                    const CancelFlag& cancel);

// The same on a gang board (gang opened with waitsForChips): each cycle
// waits for chips in its sockets, gives each chip its own value (in socket
// order, as far as the pool and count go; a socket left without one is
// not written), writes and verifies them all at once, and records each
// chip's outcome with its socket. A chip that fails gives back or voids its
// own value as on-fail says; the others keep theirs. Then it waits until
// every socket is empty. A cancel or port failure during the write voids
// the values of every chip in it.
Tally RunGangProduction(const Job& job, GangSession& gang, const ChipPlan& plan,
                        const std::vector<uint8_t>& image, const std::vector<bool>& set,
                        JobRecord& record, const ProductionOptions& options, ProductionUi& ui,
                        const CancelFlag& cancel);

}  // namespace lpt
