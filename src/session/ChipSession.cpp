#include "session/ChipSession.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <utility>

#include "hardware/DelUnit.h"
#include "hardware/FastLines.h"
#include "hardware/PortChoice.h"
#include "hardware/hard.h"
#include "hardware/nthard.h"
#include "program/ExitCodes.h"
#include "program/Modules.h"
#include "session/ChipAccess.h"
#include "session/ChipGuard.h"
#include "session/FastAccess.h"
#include "session/FastChip.h"
#include "session/ProbeLines.h"
#include "sim/Trace.h"
#include "support/BinaryFile.h"
#include "support/RunErrors.h"

namespace lpt {

namespace {

constexpr const char* kPortVariable = "LPT_EEPROM_PORT";

PortChoice ChosenPort(const SessionOptions& options, std::string_view simChip,
                      const Adapter& adapter) {
  // "sim" alone, or sim options without a chip, simulate the chip the
  // command names; a chip given after "sim:" stays (a wrong part can be
  // tried on purpose).
  PortChoice port =
      PortChoiceFrom(options.port ? &*options.port : nullptr, std::getenv(kPortVariable), simChip);
  if (options.base) port.base = ParsePortBase(*options.base);
  // Windows: where ntport.dll fails, inpout32.dll is tried next.
  port.inpoutAfterNtport = true;
  if (port.kind == PortChoice::Kind::Sim) {
    // The simulated cable is the one the lines are driven for, unless the
    // socket text names another.
    if (!port.simConfig.adapter) port.simConfig.adapter = adapter;
    if (!options.trace.empty()) CheckOutputFile(options.trace, "--trace");
  } else if (!options.trace.empty()) {
    throw UsageError("--trace " + options.trace +
                     ": only the simulated socket keeps a trace (--port sim:...)");
  }
  return port;
}

bool NeedsConfirmation(const SessionOptions& options, const PortChoice& port,
                       const std::string& change) {
  return !change.empty() && port.kind != PortChoice::Kind::Sim && !options.yes;
}

// Known before any port access: with nobody to ask, the answer is no.
void RefuseWithoutQuestion(SessionUi& ui, const std::string& change) {
  const std::string why = ui.WhyNoQuestion();
  if (!why.empty()) {
    throw UsageError("refusing to " + change + " on " + ActivePort->Describe() +
                     " without confirmation: " + why);
  }
}

void Ask(SessionUi& ui, const std::string& change) {
  if (!ui.Confirm("About to " + change + " on " + ActivePort->Describe() + ". Continue?")) {
    throw UsageError("cancelled; the chip was not touched");
  }
}

}  // namespace

void CheckOutputFile(const std::string& path, const std::string& what) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(path).parent_path();
  std::error_code error;
  if (path.empty()) throw UsageError(what + " \"\": expected a file name");
  if (fs::is_directory(path, error)) {
    throw UsageError(what + " " + path + " is a folder; expected a file name");
  }
  if (!folder.empty() && !fs::is_directory(folder, error)) {
    throw UsageError(what + " " + path + ": the folder " + folder.string() + " does not exist");
  }
  // The write at the end would refuse a read-only file: say so now rather
  // than after a long read.
  CheckWritableTarget(path);
}

ChipSession::ChipSession(const SessionOptions& options, const ChipPlan& plan,
                         const std::string& change, SessionUi& ui)
    : options_(options), ui_(ui), chain_(StandardModules(DelayCalibration::BySession)) {
  CheckAccessProfile(plan, options.access);
  Open(plan.chip.name, change, &plan);
}

ChipSession::ChipSession(const SessionOptions& options, const std::string& change, SessionUi& ui,
                         std::string_view simChip)
    : options_(options), ui_(ui), chain_(StandardModules(DelayCalibration::BySession)) {
  Open(simChip, change, nullptr);
}

void ChipSession::Open(std::string_view simChip, const std::string& change, const ChipPlan* plan) {
  const SessionOptions& options = options_;
  SessionUi& ui = ui_;
  adapter_ = ChooseAdapter(options.adapter, std::getenv(kAdapterVariable));
  // A part the adapter has no lines for is refused before the port is touched.
  if (plan != nullptr) {
    const std::string refused = AdapterRefuses(adapter_, plan->i2c(), plan->chip.name);
    if (!refused.empty()) throw UsageError(refused);
  }
  if (adapter_.gang() && !options.gang) {
    throw UsageError(
        "adapter " + adapter_.name + " is a gang board of " + std::to_string(adapter_.sockets()) +
        " sockets; it takes write, read, verify, erase, fill and produce, and this command "
        "speaks to one chip (use a single-socket adapter)");
  }
  if (adapter_.gang() && (plan == nullptr || !options.access.fast())) {
    throw UsageError("adapter " + adapter_.name +
                     ": a gang board runs on the fast path only (--timing fast, the default)");
  }
  const PortChoice port = ChosenPort(options, simChip, adapter_);
  ConfigurePorts(port);
  for (const std::string& note : ActivePort->SetUpNotes()) ui.Tell(note);
  if (sim::Trace* trace = ActivePort->RegisterTrace()) {
    // A long job would hold millions of events: none is kept in memory, and
    // a requested trace goes to its file as the run goes.
    trace->enabled = false;
  }
  if (options.bus != nullptr) options.bus->available = ActivePort->RegisterTrace() != nullptr;
  if (!options.trace.empty()) ActivePort->StartTraceFile(options.trace);
  const bool ask = NeedsConfirmation(options, port, change);
  if (ask) RefuseWithoutQuestion(ui, change);
  // Start-up only probes and opens the port; no socket line changes before
  // the person has said yes, and nobody is asked where there is no access.
  if (!chain_.StartUp()) throw NoPortAccess();
  if (ask) Ask(ui, change);
  // The reference path spins on the calibrated delay, and so does a session
  // without a part (detect), on the reference line layer; the fast path's
  // waits rest on the port's access time alone.
  const bool spinsOnDelay = plan == nullptr || !options.access.fast();
  if (spinsOnDelay) CalibrateDelay();
  if (options.verbose) {
    ui.Note("Adapter: " + adapter_.name + " (" + adapter_.origin + ")\n");
    ui.Note(PortAccessReport() + "LoopsPerMicrosecond: " +
            (spinsOnDelay ? std::to_string(LoopsPerMicrosecond)
                          : std::string("not measured (the fast path does not use it)")) +
            "\n");
  }
  try {
    UseAdapter(adapter_);
    // A session without a part (detect) drives the lines itself, on the
    // reference path's line layer.
    if (plan != nullptr && options.access.fast()) {
      // Timed before the socket is powered: the fast path's waits rest on it.
      const uint64_t accessNs = PortAccessNs();
      if (options.verbose) ui.Note("Port access: " + std::to_string(accessNs) + " ns\n");
      fast_ = std::make_unique<FastChip>(*plan, options.access, accessNs);
    }
    plan_ = plan;
    PowerUp();
    if (plan != nullptr && !options.waitsForChip) CheckBeforeCommand(!change.empty());
    StartBusTrace();
  } catch (...) {
    // No destructor runs for a half-made session: power down here.
    try {
      Close();
    } catch (...) {
    }
    throw;
  }
}

void ChipSession::PowerUp() {
  if (powered_) return;
  powered_ = true;
  driven_ = true;
  if (fast_) {
    fast_->PowerUp();
  } else {
    PowerOn();
  }
}

void ChipSession::PowerDown() {
  if (!powered_) return;
  powered_ = false;
  if (fast_) {
    fast_->PowerDown();
  } else {
    PowerOff();
  }
}

std::string ChipSession::CheckAnswers(bool changes) {
  if (plan_ == nullptr) return "";
  PowerUp();
  // The check runs at the session's own timing, on the face that runs the
  // command.
  std::unique_ptr<ProbeLines> lines;
  if (fast_) {
    lines = std::make_unique<FastProbeLines>(*fast_);
  } else {
    lines = std::make_unique<ReferenceProbeLines>();
  }
  std::string problem = CheckChipAnswers(*plan_, *lines);
  // Only a command that changes the chip risks its start on a smaller chip;
  // a read stays write-free and warns afterwards (ReadWarning).
  if (problem.empty() && changes) problem = CheckChipSize(*plan_, *lines);
  return problem;
}

void ChipSession::CheckBeforeCommand(bool changes) {
  const std::string problem = CheckAnswers(changes);
  if (problem.empty()) return;
  if (!options_.force) throw ChipNotAnswering(problem);
  ui_.Warn("going on regardless, as asked: " + problem);
}

void ChipSession::StartBusTrace() {
  // A --trace file keeps the whole session: it is never cut short here.
  if (options_.bus == nullptr || !options_.bus->record || !options_.trace.empty()) return;
  if (sim::Trace* trace = ActivePort->RegisterTrace()) {
    trace->Clear();
    trace->enabled = true;
    busTraced_ = true;
  }
}

void ChipSession::TakeBusTrace() {
  if (!busTraced_ || ActivePort == nullptr) return;
  busTraced_ = false;
  if (sim::Trace* trace = ActivePort->RegisterTrace()) {
    options_.bus->trace = std::move(*trace);
    trace->Clear();
    trace->enabled = false;
  }
}

void ChipSession::Close() {
  if (!open_) return;
  open_ = false;
  std::exception_ptr failure;
  try {
    PowerDown();
  } catch (...) {
    failure = std::current_exception();
  }
  if (driven_) {
    // Whatever became of the power-down: the cable lets go of the board.
    try {
      LeaveLines(fast_ ? fast_->lines().Images() : ReferenceImages());
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  UseAdapter(DefaultAdapter());
  chain_.ShutDown();
  // What the chip did stands: these two are reported after the command's
  // outcome, and its output file is still written.
  if (!ImageStoreFailure().empty()) {
    ui_.ReportAfterwards("the simulated chip's image was not stored: " + ImageStoreFailure(),
                         kExitFileError);
  }
  if (!options_.trace.empty()) {
    try {
      ActivePort->FinishTraceFile();
    } catch (const std::exception& error) {
      ui_.ReportAfterwards(std::string("the trace was not written: ") + error.what(),
                           kExitFileError);
    }
  }
  TakeBusTrace();
  if (failure) std::rethrow_exception(failure);
}

ChipSession::~ChipSession() {
  try {
    Close();
  } catch (const std::exception& error) {
    // The command's own failure is on its way and is reported first.
    ui_.ReportAfterwards(std::string("while powering down: ") + error.what(), kExitNoPortAccess);
  }
}

}  // namespace lpt
