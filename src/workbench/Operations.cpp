// The workbench's chip operations: what the worker thread is given and
// hands back, the run on the worker (a session around one operation), and
// the finish on the view's thread (the buffer, the log, the failure).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "formats/WordOrder.h"
#include "program/ExitCodes.h"
#include "session/ChipAccess.h"
#include "session/ChipSession.h"
#include "session/Detect.h"
#include "session/GangSession.h"
#include "session/ReadPasses.h"
#include "session/WriteAndVerify.h"
#include "workbench/SocketLines.h"
#include "workbench/Workbench.h"

namespace lpt::workbench {

namespace {

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

// The session's person's side on the worker thread: the question was put
// on the window's thread before the operation started, and what goes wrong
// while the session winds down is kept for the log.
class WorkerUi : public SessionUi {
 public:
  std::vector<Failure> late;

  std::string WhyNoQuestion() override { return ""; }
  bool Confirm(const std::string&) override { return true; }
  void Note(const std::string&) override {}
  void ReportAfterwards(const std::string& message, int exitCode) override {
    late.push_back({message, exitCode});
  }
};

}  // namespace

const char* OperationName(Operation operation) {
  switch (operation) {
    case Operation::Read:
      return "read";
    case Operation::Write:
      return "write";
    case Operation::Verify:
      return "verify";
    case Operation::Erase:
      return "erase";
    case Operation::Detect:
      return "detect";
  }
  return "";
}

// The first is the default: the fast path, as on the command line.
std::vector<std::string> TimingProfiles() {
  return {"fast", "reference"};
}

std::string ProgressText(const ProgressState& progress) {
  std::string text =
      std::to_string(progress.done) + " of " + std::to_string(progress.total) + " bytes";
  if (progress.done == 0 || progress.seconds <= 0) return text;
  const double rate = static_cast<double>(progress.done) / progress.seconds;
  char figure[64];
  if (rate >= 1024) {
    std::snprintf(figure, sizeof figure, ", %.1f KB/s", rate / 1024);
  } else {
    std::snprintf(figure, sizeof figure, ", %.0f B/s", rate);
  }
  text += figure;
  const double left = static_cast<double>(progress.total - progress.done) / rate;
  const long whole = static_cast<long>(left + 0.5);
  text += whole >= 60
              ? ", " + std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s left"
              : ", " + std::to_string(whole) + " s left";
  return text;
}

// What the worker is given: a copy of everything it needs, so that it never
// reads the presenter's state.
struct Workbench::Job {
  Operation operation;
  ChipPlan plan;
  SessionOptions options;
  std::vector<uint8_t> bytes;  // write, verify: the buffer
  std::string label;           // "write the 25640 on sim:25640, profile reference"
  uint32_t passes = 1;         // read
  bool gang = false;           // the adapter is a gang board: every socket at once
};

struct Workbench::Outcome {
  bool ok = false;
  std::vector<uint8_t> chip;  // read, and the read-back of write, verify, erase
  Mismatch mismatch;
  Failure failure;
  std::vector<Failure> late;
  std::vector<BusRow> bus;
  std::vector<std::string> notes;  // "block protection cleared ..."
  uint64_t unchanged = 0;          // bytes a write skipped: the chip held them
  std::optional<Detection> detection;
  std::optional<PassComparison> passes;  // a read of more than one pass
  std::vector<SocketResult> sockets;     // a gang board: each socket's outcome
  double seconds = 0;
};

// Counts on the worker thread; the window's thread reads it. One redraw is
// posted at a time, so a fast operation does not flood the window.
class Workbench::WorkerProgress : public StageProgress,
                                  public std::enable_shared_from_this<WorkerProgress> {
 public:
  WorkerProgress(WorkbenchView& view, std::weak_ptr<bool> alive) : view_(view), alive_(alive) {}

  void Begin(const std::string& what, uint64_t total) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      what_ = what;
    }
    total_ = total;
    done_ = 0;
    Notify();
  }
  void Advance(uint64_t bytes) override {
    done_ += bytes;
    Notify();
  }
  ProgressState State() const {
    ProgressState state;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      state.what = what_;
    }
    state.done = done_;
    state.total = total_;
    state.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    return state;
  }
  uint64_t done() const { return done_; }
  uint64_t total() const { return total_; }

 private:
  void Notify() {
    if (pending_.exchange(true)) return;
    // The redraw may run after a later operation has replaced this one.
    view_.Post([self = shared_from_this(), alive = alive_] {
      if (alive.expired()) return;
      self->pending_ = false;
      self->view_.Changed(kChangedProgress);
    });
  }

  WorkbenchView& view_;
  std::weak_ptr<bool> alive_;
  mutable std::mutex mutex_;
  std::string what_;
  std::atomic<uint64_t> done_{0}, total_{0};
  std::atomic<bool> pending_{false};
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// The worker thread's whole work: the session opens the port, powers the
// socket, runs the operation and powers down, whatever happens.
void Workbench::Run(Job& job, WorkerProgress& progress, const CancelFlag& cancel,
                    Outcome& outcome) {
  const auto started = std::chrono::steady_clock::now();
  const ChipPlan& plan = job.plan;
  WorkerUi ui;
  // The Bus pane shows the operation's frames; the session leaves the
  // power-up and the check before the command out. A large part keeps none.
  BusTrace bus;
  bus.record = plan.length <= kBusTraceMaxBytes;
  SessionOptions options = job.options;
  options.bus = &bus;
  try {
    const std::string change =
        job.operation == Operation::Write
            ? "write " + std::to_string(plan.length) + " bytes to " + ChipLabel(plan)
        : job.operation == Operation::Erase ? "erase " + ChipLabel(plan)
                                            : "";
    if (job.gang && job.operation != Operation::Detect) {
      RunGang(job, options, change, ui, progress, cancel, outcome);
    } else if (job.operation == Operation::Detect) {
      // No part is assumed: the session skips the check a command makes.
      ChipSession session(options, "", ui);
      progress.Begin("detect", 0);
      outcome.detection = DetectChip({}, cancel);
      session.Close();
    } else {
      ChipSession session(options, plan, change, ui);
      switch (job.operation) {
        case Operation::Detect:
          break;
        case Operation::Read:
          progress.Begin("read", uint64_t{plan.length} * job.passes);
          if (job.passes == 1) {
            outcome.chip = ReadChip(session, plan, progress, cancel);
          } else {
            outcome.passes =
                ComparePasses(plan, ReadPasses(session, plan, job.passes, progress, cancel));
            outcome.chip = outcome.passes->majority;
          }
          break;
        case Operation::Verify:
          progress.Begin("verify", plan.length);
          outcome.chip = ReadChip(session, plan, progress, cancel);
          outcome.mismatch = lpt::Compare(plan, job.bytes, outcome.chip);
          break;
        case Operation::Write:
        case Operation::Erase: {
          WriteResult result = WriteAndVerify(
              session, plan,
              job.operation == Operation::Write ? ImageRequest(job.bytes) : EraseRequest(),
              progress, cancel);
          outcome.notes = std::move(result.notes);
          outcome.unchanged = result.skipped;
          outcome.chip = std::move(result.readBack);
          outcome.mismatch = std::move(result.mismatch);
          break;
        }
      }
      session.Close();
    }
    outcome.ok = true;
  } catch (...) {
    outcome.failure = FailureOf(std::current_exception(), progress.done(), progress.total());
  }
  if (bus.available && bus.record) {
    outcome.bus = DescribeBus(bus.trace, plan);
  } else if (bus.available) {
    outcome.bus = {{0, "frames are kept for parts of up to " + std::to_string(kBusTraceMaxBytes) +
                           " bytes; the " + std::string(plan.chip.name) + " holds " +
                           std::to_string(plan.length)}};
  }
  outcome.late = std::move(ui.late);
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// The operation on every socket of a gang board at once. An empty socket
// is left out and said so: the board need not be full.
void Workbench::RunGang(Job& job, const SessionOptions& options, const std::string& change,
                        SessionUi& ui, WorkerProgress& progress, const CancelFlag& cancel,
                        Outcome& outcome) {
  const ChipPlan& plan = job.plan;
  GangOptions board;
  board.skipEmpty = true;
  GangSession gang(options, plan, change, ui, board);
  switch (job.operation) {
    case Operation::Read:
      progress.Begin("read", plan.length);
      outcome.sockets = gang.Read(progress, cancel);
      break;
    case Operation::Verify:
      progress.Begin("verify", plan.length);
      outcome.sockets = gang.Verify({job.bytes}, {}, progress, cancel);
      break;
    case Operation::Write:
    case Operation::Erase:
      outcome.sockets =
          gang.Write({job.operation == Operation::Write ? ImageRequest(job.bytes) : EraseRequest()},
                     progress, cancel);
      break;
    case Operation::Detect:
      break;
  }
  gang.Close();
  const std::size_t shown = ShownSocket(outcome.sockets);
  if (shown < outcome.sockets.size()) {
    outcome.chip = outcome.sockets[shown].bytes;
    outcome.mismatch = outcome.sockets[shown].mismatch;
  }
}

// The buffer and the log after an operation on a gang board: a line per
// socket, and a failure where any socket failed.
std::optional<Failure> Workbench::FinishGang(Job& job, Outcome& outcome, const std::string& took) {
  const ChipPlan& plan = job.plan;
  const std::size_t shown = ShownSocket(outcome.sockets);
  std::size_t served = 0, failed = 0;
  for (const SocketResult& socket : outcome.sockets) {
    if (socket.outcome != SocketOutcome::LeftOut) ++served;
    if (socket.outcome == SocketOutcome::Failed) ++failed;
  }
  const std::string shownText =
      shown < outcome.sockets.size()
          ? "; the buffer shows socket " + std::to_string(outcome.sockets[shown].socket) + "'s"
          : "";
  const char* done = job.operation == Operation::Read     ? "read"
                     : job.operation == Operation::Write  ? "wrote and verified"
                     : job.operation == Operation::Verify ? "verified"
                                                          : "erased and checked";
  switch (job.operation) {
    case Operation::Read:
      if (shown < outcome.sockets.size()) {
        buffer_.Reset(std::move(outcome.chip));
        filePath_.clear();
        cursor_ = anchor_ = 0;
        selection_ = {};
      }
      break;
    case Operation::Erase:
      buffer_.ClearDifferences();
      break;
    case Operation::Write:
    case Operation::Verify:
      if (shown < outcome.sockets.size()) buffer_.SetDifferences(outcome.chip);
      if (job.operation == Operation::Write && failed == 0) buffer_.MarkWritten();
      break;
    case Operation::Detect:
      break;
  }
  Log(job.label + ": " + done + " " + std::to_string(plan.length) + " bytes on " +
      std::to_string(served) + (served == 1 ? " socket" : " sockets") + took +
      (failed > 0 ? ", " + std::to_string(failed) + " of them failed" : "") + shownText);
  for (const SocketLine& line : SocketLines(plan, outcome.sockets, done)) {
    Log(job.label + ": " + line.text, line.failure);
  }
  if (failed == 0) return std::nullopt;
  // The box names every socket that failed and what the first one saw.
  std::string which, first;
  for (const SocketResult& socket : outcome.sockets) {
    if (socket.outcome != SocketOutcome::Failed) continue;
    which += (which.empty() ? "" : ", ") + std::to_string(socket.socket);
    if (first.empty()) first = socket.problem;
  }
  return Failure{(failed == 1 ? "socket " : "sockets ") + which + " failed: " + first,
                 WorstExitCode(outcome.sockets)};
}

bool Workbench::Start(Operation operation) {
  if (busy_) return false;
  if (operation == Operation::Read && !AskAboutUnsaved()) return false;
  auto job = std::make_shared<Job>();
  job->operation = operation;
  job->plan = plan_;
  const bool base = port_.kind == PortSetting::Kind::Direct && !port_.detail.empty();
  // Appended, not " " + ...: g++ 12 warns about the operator+ form (-Wrestrict).
  std::string what;
  if (operation != Operation::Detect) what.append(" ").append(ChipLabel(plan_));
  job->label = std::string(OperationName(operation)) + what + " on " + PortText(port_) +
               (base ? " at " + port_.detail : "") + ", profile " + profile_;
  if (adapter_ != kDefaultAdapterName) job->label += ", adapter " + adapter_;
  try {
    PortSetting port = port_;
    if (port.kind == PortSetting::Kind::Sim) port.detail = SimImageFor(port.detail);
    job->options = SessionOptionsFor(port);
    // A profile file with a mistake is named before any line moves.
    job->gang = LoadAdapter(adapter_).gang();
    job->options.adapter = adapter_;
  } catch (...) {
    Fail(FailureOf(std::current_exception()));
    return false;
  }
  // One read of a gang board gives every socket's bits: passes are for a
  // doubtful contact on one socket.
  if (operation == Operation::Read && passes_ > 1 && !job->gang) {
    job->passes = passes_;
    job->label += ", " + std::to_string(passes_) + " passes";
  }
  const bool changes = operation == Operation::Write || operation == Operation::Erase;
  if (changes && port_.kind != PortSetting::Kind::Sim) {
    const std::string what = operation == Operation::Write
                                 ? "write " + std::to_string(plan_.length) + " bytes to "
                                 : "erase ";
    if (!view_.Confirm("About to " + what + ChipLabel(plan_) + " on " + PortText(port_) +
                       ". Continue?")) {
      Log(job->label + ": cancelled; the chip was not touched");
      return false;
    }
    job->options.yes = true;
  }
  if (operation == Operation::Write || operation == Operation::Verify) job->bytes = buffer_.bytes();
  job->options.access.timing =
      profile_ == "reference" ? TimingProfile::Reference : TimingProfile::Fast;

  cancel_.Clear();
  progress_ = std::make_shared<WorkerProgress>(view_, alive_);
  busy_ = true;
  bus_.clear();
  Log(job->label + " ...");
  view_.Changed(kChangedState | kChangedProgress | kChangedBus);
  auto outcome = std::make_shared<Outcome>();
  worker_ =
      std::thread([this, job, outcome, progress = progress_, alive = std::weak_ptr<bool>(alive_)] {
        Run(*job, *progress, cancel_, *outcome);
        view_.Post([this, job, outcome, alive] {
          if (alive.expired()) return;
          Finish(*job, *outcome);
        });
      });
  return true;
}

void Workbench::Finish(Job& job, Outcome& outcome) {
  if (worker_.joinable()) worker_.join();
  busy_ = false;
  bus_ = std::move(outcome.bus);
  const std::string took = " (" + Seconds(outcome.seconds) + ")";
  std::optional<Failure> failure;
  if (!outcome.ok) {
    failure = outcome.failure;
  } else if (job.gang && job.operation != Operation::Detect) {
    failure = FinishGang(job, outcome, took);
  } else {
    const ChipPlan& plan = job.plan;
    switch (job.operation) {
      case Operation::Detect: {
        const Detection& found = *outcome.detection;
        for (const std::string& line : found.findings) Log(job.label + ": " + line);
        if (found.state != SocketState::Chip) {
          failure = Failure{"no chip answers as one: " + std::string(SocketStateText(found.state)),
                            kExitChipCheck};
        } else if (found.part) {
          const size_t row = RowOf(parts_, {std::string(found.part->name), {}});
          if (row != partRow_ && row < parts_.size() &&
              parts_[row].part.chip != parts_[partRow_].part.chip) {
            if (ChoosePart(row)) Log(job.label + ": the part is now the " + parts_[row].label);
          }
        }
        break;
      }
      case Operation::Read:
        buffer_.Reset(std::move(outcome.chip));
        filePath_.clear();
        cursor_ = anchor_ = 0;
        selection_ = {};
        if (outcome.passes && !outcome.passes->agreed()) {
          // The map in the log, the unstable bytes marked, the majority kept.
          std::vector<uint32_t> unstable;
          for (const UnstableByte& byte : outcome.passes->unstable) {
            unstable.push_back(byte.address - plan.offset);
          }
          buffer_.MarkDifferences(unstable);
          const std::string map = StabilityMap(*outcome.passes);
          for (size_t at = 0, end; at < map.size(); at = end + 1) {
            end = map.find('\n', at);
            Log(job.label + ": " + map.substr(at, end - at));
          }
          failure = Failure{"the passes disagree: " + DisagreementText(plan, *outcome.passes) +
                                "; the buffer holds their bitwise majority, the unstable bytes "
                                "marked",
                            kExitVerifyMismatch};
          break;
        }
        Log(job.label + ": read " + std::to_string(plan.length) + " bytes" + took +
            (outcome.passes ? "; the " + std::to_string(job.passes) + " passes agreed" : "") +
            "; " + ChecksumText(plan, buffer_.bytes()));
        break;
      case Operation::Write:
      case Operation::Verify:
      case Operation::Erase:
        if (job.operation == Operation::Erase) {
          buffer_.ClearDifferences();
        } else {
          buffer_.SetDifferences(outcome.chip);
        }
        if (outcome.mismatch.count() > 0) {
          failure = Failure{MismatchText(plan, outcome.mismatch), kExitVerifyMismatch};
          break;
        }
        if (job.operation == Operation::Write) buffer_.MarkWritten();
        for (const std::string& note : outcome.notes) Log(job.label + ": " + note);
        Log(job.label + ": " +
            (job.operation == Operation::Write    ? "wrote and verified "
             : job.operation == Operation::Verify ? "verified "
                                                  : "erased and checked ") +
            std::to_string(plan.length) + " bytes" + took +
            (outcome.unchanged > 0
                 ? ", " + std::to_string(outcome.unchanged) + " of them held their values already"
                 : "") +
            "; the chip's " + ChecksumText(plan, outcome.chip));
        break;
    }
  }
  if (failure) {
    failure->message = job.label + ": " + failure->message + took;
    lastFailure_ = *failure;
    Log(failure->message + " [exit code " + std::to_string(failure->exitCode) + "]", true);
  } else {
    lastFailure_ = {};
  }
  for (const Failure& late : outcome.late) {
    Log(late.message + " [exit code " + std::to_string(late.exitCode) + "]", true);
    if (!failure) {
      failure = late;
      lastFailure_ = late;
    }
  }
  view_.Changed(kChangedAll);
  if (failure) view_.ShowFailure(failure->message);
}

ProgressState Workbench::progress() const {
  return progress_ ? progress_->State() : ProgressState{};
}
}  // namespace lpt::workbench
