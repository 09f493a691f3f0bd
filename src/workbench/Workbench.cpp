#include "workbench/Workbench.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "hardware/nthard.h"
#include "program/ExitCodes.h"
#include "session/ChipAccess.h"
#include "session/ChipSession.h"
#include "session/Detect.h"
#include "session/ReadPasses.h"
#include "sim/SimConfig.h"
#include "support/Checksums.h"
#include "support/RunErrors.h"
#include "support/TextParse.h"

namespace lpt::workbench {

namespace {

constexpr const char* kProgramName = "lpt-eeprom workbench";
constexpr const char* kDefaultPart = "25040";

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

std::string Crc32Text(const std::vector<uint8_t>& bytes) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", Crc32(bytes));
  return text;
}

const char* FormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::IntelHex:
      return "Intel HEX";
    case ImageFormat::SRecord:
      return "S-record";
    case ImageFormat::Binary:
      break;
  }
  return "binary";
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

std::string TempFolder() {
  namespace fs = std::filesystem;
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path folder =
        fs::temp_directory_path() / ("lpt-eeprom-workbench-" + std::to_string(random()));
    std::error_code error;
    if (fs::create_directory(folder, error)) return folder.string();
  }
  throw FileError(FileErrorKind::IoError, fs::temp_directory_path().string());
}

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
};

struct Workbench::Outcome {
  bool ok = false;
  std::vector<uint8_t> chip;  // read, and the read-back of write, verify, erase
  Mismatch mismatch;
  Failure failure;
  std::vector<Failure> late;
  std::vector<BusLine> bus;
  std::vector<std::string> notes;  // "block protection cleared ..."
  uint64_t unchanged = 0;          // bytes a write skipped: the chip held them
  std::optional<Detection> detection;
  std::optional<PassComparison> passes;  // a read of more than one pass
  double seconds = 0;
};

// Counts on the worker thread; the window's thread reads it. One redraw is
// posted at a time, so a fast operation does not flood the window.
class Workbench::WorkerProgress : public Progress,
                                  public std::enable_shared_from_this<WorkerProgress> {
 public:
  WorkerProgress(WorkbenchView& view, std::weak_ptr<bool> alive) : view_(view), alive_(alive) {}

  void Begin(const std::string& what, uint64_t total) {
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

namespace {

// The Bus pane shows the operation's frames; the power-up and the check
// before the command are left out. A large part keeps none.
void StartBusTrace(const ChipPlan& plan) {
  sim::Trace* trace = ActivePort->RegisterTrace();
  if (trace != nullptr && plan.length <= Workbench::kBusTraceMaxBytes) {
    trace->Clear();
    trace->enabled = true;
  }
}

}  // namespace

// The worker thread's whole work: the session opens the port, powers the
// socket, runs the operation and powers down, whatever happens.
void Workbench::Run(Job& job, WorkerProgress& progress, const CancelFlag& cancel,
                    Outcome& outcome) {
  const auto started = std::chrono::steady_clock::now();
  const ChipPlan& plan = job.plan;
  WorkerUi ui;
  try {
    const std::string change =
        job.operation == Operation::Write
            ? "write " + std::to_string(plan.length) + " bytes to " + ChipLabel(plan)
        : job.operation == Operation::Erase ? "erase " + ChipLabel(plan)
                                            : "";
    if (job.operation == Operation::Detect) {
      // No part is assumed: the session skips the check a command makes.
      ChipSession session(job.options, "", ui);
      StartBusTrace(plan);
      progress.Begin("detect", 0);
      outcome.detection = DetectChip({}, cancel);
      session.Close();
    } else {
      ChipSession session(job.options, plan, change, ui);
      StartBusTrace(plan);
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
          // The fast path reads the chip first and writes only what differs;
          // either path reads the range back after.
          const bool write = job.operation == Operation::Write;
          progress.Begin("read", plan.length);
          const WriteJob work = write ? PrepareWrite(session, plan, job.bytes, {}, progress, cancel)
                                      : PrepareErase(session, plan, progress, cancel);
          progress.Begin(write ? "write" : "erase", work.bytesToWrite);
          outcome.notes = RunWrite(session, work, progress, cancel).notes;
          outcome.unchanged = work.bytesUnchanged;
          progress.Begin("verify", plan.length);
          outcome.chip = ReadBack(session, work, progress, cancel);
          outcome.mismatch =
              lpt::Compare(plan, write ? job.bytes : FilledImage(plan, 0xFFFF), outcome.chip);
          break;
        }
      }
      session.Close();
    }
    outcome.ok = true;
  } catch (...) {
    outcome.failure = FailureOf(std::current_exception(), progress.done(), progress.total());
  }
  if (ActivePort != nullptr) {
    if (sim::Trace* trace = ActivePort->RegisterTrace(); trace != nullptr && trace->enabled) {
      outcome.bus = DescribeBus(*trace, plan);
      trace->Clear();
      trace->enabled = false;
    } else if (trace != nullptr && plan.length > kBusTraceMaxBytes) {
      outcome.bus = {{0, "frames are kept for parts of up to " + std::to_string(kBusTraceMaxBytes) +
                             " bytes; the " + std::string(plan.chip.name) + " holds " +
                             std::to_string(plan.length)}};
    }
  }
  outcome.late = std::move(ui.late);
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

Workbench::Workbench(WorkbenchView& view) : view_(view), parts_(PartRows()) {
  profile_ = TimingProfiles().front();
  size_t row = RowOf(parts_, {kDefaultPart, {}});
  partRow_ = row < parts_.size() ? row : 0;
  plan_ = PlanChip(parts_[partRow_].part);
  buffer_.Reset(std::vector<uint8_t>(plan_.length, 0xFF));
}

Workbench::~Workbench() {
  Shutdown();
  if (!simFolder_.empty()) {
    // The simulated socket holds its image open until it is dropped.
    ResetPorts();
    std::error_code error;
    std::filesystem::remove_all(simFolder_, error);
  }
}

void Workbench::Shutdown() {
  cancel_.Raise();
  *alive_ = false;
  alive_ = std::make_shared<bool>(true);
  if (worker_.joinable()) worker_.join();
  busy_ = false;
}

void Workbench::Log(const std::string& text, bool failure) {
  log_.push_back({text, failure});
  view_.Changed(kChangedLog);
}

void Workbench::Fail(const Failure& failure) {
  lastFailure_ = failure;
  Log(failure.message, true);
  view_.ShowFailure(failure.message);
}

bool Workbench::Succeed() {
  lastFailure_ = {};
  return true;
}

bool Workbench::ChoosePart(size_t row) {
  if (busy_ || row >= parts_.size()) return false;
  if (row == partRow_) return true;
  if (!AskAboutUnsaved()) return false;
  const bool big = plan_.bigEndianWords;
  partRow_ = row;
  plan_ = PlanChip(parts_[row].part);
  plan_.bigEndianWords = big && plan_.wordBits == 16;
  buffer_.Reset(std::vector<uint8_t>(plan_.length, 0xFF));
  filePath_.clear();
  bus_.clear();
  cursor_ = anchor_ = 0;
  selection_ = {};
  digitsTyped_ = 0;
  view_.Changed(kChangedAll);
  return true;
}

void Workbench::SetPort(const PortSetting& port) {
  port_ = port;
  view_.Changed(kChangedState);
}

void Workbench::SetProfile(const std::string& profile) {
  for (const std::string& known : TimingProfiles()) {
    if (known == profile) profile_ = profile;
  }
  view_.Changed(kChangedState);
}

void Workbench::SetPasses(uint32_t passes) {
  passes_ = std::clamp(passes, uint32_t{1}, kMostPasses);
  view_.Changed(kChangedState);
}

void Workbench::SetBigEndianWords(bool big) {
  plan_.bigEndianWords = big && plan_.wordBits == 16;
  view_.Changed(kChangedBuffer | kChangedState);
}

void Workbench::MoveCursor(uint32_t address, bool extend) {
  if (buffer_.size() == 0) return;
  cursor_ = std::min(address, buffer_.size() - 1);
  if (!extend) anchor_ = cursor_;
  const uint32_t first = std::min(anchor_, cursor_);
  selection_ = {first, extend ? std::max(anchor_, cursor_) - first + 1 : 0};
  digitsTyped_ = 0;
  view_.Changed(kChangedBuffer);
}

void Workbench::Select(uint32_t first, uint32_t count) {
  if (first >= buffer_.size()) return;
  count = std::min(count, buffer_.size() - first);
  anchor_ = first;
  cursor_ = count == 0 ? first : first + count - 1;
  selection_ = {first, count};
  digitsTyped_ = 0;
  view_.Changed(kChangedBuffer);
}

bool Workbench::TypeHexDigit(char digit, bool words) {
  int value = -1;
  if (digit >= '0' && digit <= '9') value = digit - '0';
  if (digit >= 'a' && digit <= 'f') value = digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') value = digit - 'A' + 10;
  if (value < 0 || busy_ || buffer_.size() == 0) return false;
  words = words && plan_.wordBits == 16;
  const uint32_t first = words ? cursor_ & ~1u : cursor_;
  const int digits = words ? 4 : 2;
  // Chip order: a word's low byte first.
  uint32_t old = buffer_.at(first);
  if (words) old |= uint32_t{buffer_.at(first + 1)} << 8;
  const int shift = (digits - 1 - digitsTyped_) * 4;
  const uint32_t now = (old & ~(0xFu << shift)) | (static_cast<uint32_t>(value) << shift);
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(now)};
  if (words) bytes.push_back(static_cast<uint8_t>(now >> 8));
  // The digits of one byte or word are one undo step.
  buffer_.Put(first, bytes, digitsTyped_ > 0);
  if (++digitsTyped_ == digits) {
    digitsTyped_ = 0;
    const uint32_t next = first + static_cast<uint32_t>(bytes.size());
    if (next < buffer_.size()) {
      cursor_ = anchor_ = next;
      selection_ = {cursor_, 0};
    }
  }
  view_.Changed(kChangedBuffer | kChangedState);
  return true;
}

bool Workbench::GoTo(const std::string& address) {
  const std::optional<uint64_t> at = ParseNumber(address, 0, buffer_.size() - 1);
  if (!at) {
    Fail({"address \"" + address + "\": " + NumberExpected(0, buffer_.size() - 1, true) +
              " for the " + std::string(plan_.chip.name),
          kExitUsage});
    return false;
  }
  MoveCursor(static_cast<uint32_t>(*at));
  return Succeed();
}

bool Workbench::FillSelection(const std::string& value) {
  const std::optional<uint64_t> byte = ParseNumber(value, 0, 0xFF);
  if (!byte) {
    Fail({"fill value \"" + value + "\": " + NumberExpected(0, 0xFF), kExitUsage});
    return false;
  }
  if (busy_) return false;
  const Selection range = selection_.count > 0 ? selection_ : Selection{cursor_, 1};
  buffer_.Fill(range.first, range.count, static_cast<uint8_t>(*byte));
  view_.Changed(kChangedBuffer | kChangedState);
  return Succeed();
}

void Workbench::Undo() {
  if (busy_ || !buffer_.Undo()) return;
  digitsTyped_ = 0;
  view_.Changed(kChangedBuffer | kChangedState);
}

void Workbench::Redo() {
  if (busy_ || !buffer_.Redo()) return;
  digitsTyped_ = 0;
  view_.Changed(kChangedBuffer | kChangedState);
}

bool Workbench::NextDifference() {
  const std::optional<uint32_t> next = buffer_.NextDifference(cursor_);
  if (!next) return false;
  MoveCursor(*next);
  return true;
}

ImageOptions Workbench::FileOptions() const {
  // A binary file of another size is taken as far as it goes (the rest
  // 0xFF) or cut, and the log says so; a HEX file's gaps are 0xFF.
  ImageOptions options;
  options.pad = true;
  options.truncate = true;
  return options;
}

bool Workbench::AskAboutUnsaved() {
  if (!buffer_.Modified()) return true;
  const std::string name =
      filePath_.empty() ? "the buffer" : std::filesystem::path(filePath_).filename().string();
  switch (view_.AskUnsaved("Save the changes to " + name + " first?")) {
    case UnsavedAnswer::Save:
      return Save();
    case UnsavedAnswer::Discard:
      return true;
    case UnsavedAnswer::Stay:
      break;
  }
  return false;
}

bool Workbench::MayClose() {
  return AskAboutUnsaved();
}

bool Workbench::Open(const std::string& path) {
  if (busy_ || !AskAboutUnsaved()) return false;
  try {
    const ImageFormat format = FormatFor({}, path);
    LoadedImage image = LoadImage(path, FileOptions(), plan_);
    std::string note;
    if (format == ImageFormat::Binary) {
      std::error_code error;
      const uintmax_t size = std::filesystem::file_size(path, error);
      if (!error && size < plan_.length) {
        note = "; the file is " + std::to_string(size) + " bytes, the rest is 0xFF";
      } else if (!error && size > plan_.length) {
        note = "; the file is " + std::to_string(size) + " bytes, only the first " +
               std::to_string(plan_.length) + " were taken";
      }
    }
    buffer_.Reset(std::move(image.bytes));
    filePath_ = path;
    cursor_ = anchor_ = 0;
    selection_ = {};
    digitsTyped_ = 0;
    Log("opened " + path + " (" + FormatName(format) + "): " + std::to_string(plan_.length) +
        " bytes for " + ChipLabel(plan_) + note + "; CRC-32 " + Crc32Text(buffer_.bytes()));
    view_.Changed(kChangedAll);
    return Succeed();
  } catch (...) {
    Fail(FailureOf(std::current_exception()));
    return false;
  }
}

bool Workbench::Save() {
  std::string path = filePath_;
  if (path.empty()) path = view_.AskSavePath();
  if (path.empty()) return false;
  return SaveAs(path);
}

bool Workbench::SaveAs(const std::string& path) {
  try {
    CheckOutputFile(path, "file");
    SaveImage(path, FileOptions(), plan_, buffer_.bytes());
    buffer_.MarkSaved();
    filePath_ = path;
    Log("saved " + path + " (" + FormatName(FormatFor({}, path)) +
        "): " + std::to_string(buffer_.size()) + " bytes; CRC-32 " + Crc32Text(buffer_.bytes()));
    view_.Changed(kChangedBuffer | kChangedState);
    return Succeed();
  } catch (...) {
    Fail(FailureOf(std::current_exception()));
    return false;
  }
}

bool Workbench::Compare(const std::string& path) {
  try {
    const LoadedImage image = LoadImage(path, FileOptions(), plan_);
    buffer_.SetDifferences(image.bytes);
    const uint32_t count = buffer_.DifferenceCount();
    std::string text = path + " differs from the buffer in " + std::to_string(count) + " of " +
                       std::to_string(buffer_.size()) + " bytes";
    if (count > 0) {
      const uint32_t first = *buffer_.NextDifference(buffer_.size() - 1);
      text += "; first at " + HexText(first, 4);
    }
    Log(text);
    view_.Changed(kChangedBuffer | kChangedState);
    return Succeed();
  } catch (...) {
    Fail(FailureOf(std::current_exception()));
    return false;
  }
}

std::string Workbench::Title() const {
  const std::string name =
      filePath_.empty() ? "untitled" : std::filesystem::path(filePath_).filename().string();
  return name + (buffer_.Modified() ? " *" : "") + " - " + std::string(plan_.chip.name) + " - " +
         kProgramName;
}

std::string Workbench::StatusText() const {
  std::string text =
      std::to_string(buffer_.size()) + " bytes, CRC-32 " + Crc32Text(buffer_.bytes());
  if (const uint32_t edited = buffer_.EditedCount())
    text += ", " + std::to_string(edited) + " edited";
  if (const uint32_t differ = buffer_.DifferenceCount()) {
    text += ", " + std::to_string(differ) + " differ";
  }
  return text;
}

std::string Workbench::CursorText() const {
  if (buffer_.size() == 0) return "";
  if (selection_.count > 1) {
    return HexText(selection_.first, 4) + ".." +
           HexText(selection_.first + selection_.count - 1, 4) + ": " +
           std::to_string(selection_.count) + " bytes";
  }
  return HexText(cursor_, 4) + ": " + HexText(buffer_.at(cursor_), 2);
}

std::string Workbench::SimImageFor(const std::string& simText) {
  sim::SimConfig config;
  bool namesChip = true;
  try {
    config = sim::ParseSimConfig(simText, plan_.chip.name);
    namesChip =
        sim::ParseSimConfig(simText, "25010").chip == sim::ParseSimConfig(simText, "93c46").chip;
  } catch (const UsageError&) {
    return simText;  // the session says what is wrong with it
  }
  // A text without a chip simulates the chosen part; detect, which has no
  // part, is told it by name.
  std::string text = simText;
  if (!namesChip) text = std::string(plan_.chip.name) + (simText.empty() ? "" : "," + simText);
  // Each session builds its simulated chip afresh: an image file of the
  // workbench's own keeps the chip's memory from one operation to the next.
  const std::optional<ChipInfo> chip = FindChip(config.chip);
  if (!config.image.empty() || !chip) return text;
  if (simFolder_.empty()) simFolder_ = TempFolder();
  const std::filesystem::path image =
      std::filesystem::path(simFolder_) / (std::string(chip->name) + ".bin");
  if (!std::filesystem::exists(image)) {
    std::ofstream file(image, std::ios::binary);
    const std::vector<char> blank(chip->sizeBytes, static_cast<char>(0xFF));
    file.write(blank.data(), static_cast<std::streamsize>(blank.size()));
  }
  return text + ",image=" + image.string();
}

bool Workbench::Start(Operation operation) {
  if (busy_) return false;
  if (operation == Operation::Read && !AskAboutUnsaved()) return false;
  auto job = std::make_shared<Job>();
  job->operation = operation;
  job->plan = plan_;
  const bool base = port_.kind == PortSetting::Kind::Direct && !port_.detail.empty();
  const std::string what = operation == Operation::Detect ? "" : " " + ChipLabel(plan_);
  job->label = std::string(OperationName(operation)) + what + " on " + PortText(port_) +
               (base ? " at " + port_.detail : "") + ", profile " + profile_;
  if (operation == Operation::Read && passes_ > 1) {
    job->passes = passes_;
    job->label += ", " + std::to_string(passes_) + " passes";
  }
  try {
    PortSetting port = port_;
    if (port.kind == PortSetting::Kind::Sim) port.detail = SimImageFor(port.detail);
    job->options = SessionOptionsFor(port);
  } catch (...) {
    Fail(FailureOf(std::current_exception()));
    return false;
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
            "; CRC-32 " + Crc32Text(buffer_.bytes()));
        break;
      case Operation::Write:
      case Operation::Verify:
      case Operation::Erase:
        if (job.operation == Operation::Erase) {
          buffer_.ClearDifferences();
        } else {
          buffer_.SetDifferences(outcome.chip);
        }
        if (outcome.mismatch.count > 0) {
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
            "; the chip's CRC-32 " + Crc32Text(outcome.chip));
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
