#include "hardware/SimPort.h"

#include <cstdio>
#include <filesystem>

#include "chips/Catalogue.h"
#include "sim/TimingCheckedChip.h"
#include "support/BinaryFile.h"
#include "support/RunErrors.h"

namespace lpt {

namespace {

constexpr uint64_t kNsPerMicrosecond = 1000;
constexpr uint64_t kNsPerMillisecond = 1000 * 1000;

// Waits under virtual time: nothing spins or sleeps, the socket's clock moves.
class VirtualTime final : public TimeSource {
 public:
  explicit VirtualTime(sim::Clock& clock) : clock_(clock) {}
  uint32_t TickCount() override {
    return static_cast<uint32_t>(clock_.NowNs() / kNsPerMillisecond);
  }
  void Sleep(uint32_t milliseconds) override { clock_.AdvanceNs(milliseconds * kNsPerMillisecond); }
  bool AdvanceMicroseconds(int32_t n) override {
    if (n > 0) clock_.AdvanceNs(static_cast<uint64_t>(n) * kNsPerMicrosecond);
    return true;
  }

 private:
  sim::Clock& clock_;
};

}  // namespace

SimPort::SimPort(const sim::SimConfig& config)
    : config_(config), clock_(config.time), socket_(clock_) {
  MakeMissingImage(config_);
  ClaimImage();
  socket_.SetWiring(sim::WiringFor(config_));
  socket_.Insert(sim::MakeChip(config_));
  if (socket_.chip() != nullptr) storedImage_ = socket_.chip()->Memory();
  if (config_.feed) socket_.Insert(nullptr);  // the first chip comes after the first gap
  socket_.SetAccessCostNs(config_.accessNs);
  if (config_.contact.any()) socket_.SetContact(config_.contact);
  if (clock_.mode() == sim::Clock::Mode::Virtual) time_ = std::make_unique<VirtualTime>(clock_);
  MakeGang();
}

void SimPort::MakeGang() {
  const bool gang = config_.adapter && config_.adapter->gang();
  if (!gang && config_.socketKeys.empty() && config_.emptySockets.empty()) return;
  const std::size_t sockets = gang ? config_.adapter->sockets() : 1;
  std::vector<std::optional<sim::SimConfig>> configs = sim::GangConfigs(config_, sockets);
  if (!gang) return;
  std::vector<sim::SocketWiring> wirings = sim::SocketWiringsOf(*config_.adapter);
  wirings.front() = socket_.wiring();  // socket 1 with the cable's faults
  socket_.SetGang(wirings);
  // Socket 1 keeps the config above, with its own keys applied.
  feedsFirst_ = configs.front().has_value();
  if (!configs.front()) {
    socket_.Insert(nullptr);
  } else if (!config_.socketKeys.empty()) {
    const std::string image = config_.image;
    config_ = *configs.front();
    if (config_.image != image) {
      imageLock_.Release();
      MakeMissingImage(config_);
      ClaimImage();
    }
    socket_.Insert(sim::MakeChip(config_));
    storedImage_ = socket_.chip()->Memory();
    if (config_.feed) socket_.Insert(nullptr);
  }
  for (std::size_t n = 1; n < sockets; ++n) {
    GangSocket own;
    own.config = configs[n];
    if (own.config && !own.config->image.empty()) {
      for (const GangSocket& other : gang_) {
        if (other.config && other.config->image == own.config->image) {
          throw UsageError("sim: image" + std::to_string(n + 1) + "=" + own.config->image +
                           ": another socket has that image; each chip needs its own");
        }
      }
      if (own.config->image == config_.image) {
        throw UsageError("sim: image" + std::to_string(n + 1) + "=" + own.config->image +
                         ": socket 1 has that image; each chip needs its own");
      }
      MakeMissingImage(*own.config);
      own.lock = std::make_unique<FileLock>();
      if (own.lock->TryLock(own.config->image) == LockOutcome::InUse) {
        throw UsageError("image \"" + own.config->image +
                         "\" is in use by another run of lpt-eeprom or its window; try again when "
                         "that run has ended");
      }
    }
    socket_.InsertAt(n, own.config && !config_.feed ? sim::MakeChip(*own.config) : nullptr);
    if (socket_.chipAt(n) != nullptr) own.stored = socket_.chipAt(n)->Memory();
    gang_.push_back(std::move(own));
  }
}

sim::TimingLog* SimPort::timingAt(std::size_t socket) {
  return sim::TimingLogOf(socket_.chipAt(socket));
}

SimPort::~SimPort() {
  socket_.StreamTrace(nullptr);
  std::fputs(removedViolations_.c_str(), stderr);
  for (std::size_t n = 0; n < socket_.sockets(); ++n) {
    const sim::TimingLog* log = timingAt(n);
    if (log == nullptr || log->empty()) continue;
    if (socket_.sockets() > 1)
      std::fputs(("socket " + std::to_string(n + 1) + ": ").c_str(), stderr);
    std::fputs(log->Summary().c_str(), stderr);
  }
}

void SimPort::FollowFeed() {
  if (!config_.feed) return;
  const uint64_t ms = clock_.NowNs() / kNsPerMillisecond;
  const uint64_t period = config_.gapMs + config_.holdMs;
  const uint64_t slot = period == 0 ? 0 : ms / period;
  const bool present = slot < *config_.feed && ms % period >= config_.gapMs;
  const bool changes = !present || fedChips_ != slot + 1;
  // A gang board's sockets are filled and emptied together; an empty=N
  // socket is never fed.
  for (std::size_t n = 0; n < socket_.sockets(); ++n) {
    sim::Chip* chip = socket_.chipAt(n);
    if (chip == nullptr || !changes) continue;
    removed_.push_back(chip->Memory());
    removedFrom_.push_back(n + 1);
    if (const sim::TimingLog* log = timingAt(n); log != nullptr && !log->empty()) {
      removedViolations_ +=
          (socket_.sockets() > 1 ? "socket " + std::to_string(n + 1) + ": " : "") + log->Summary();
    }
    socket_.InsertAt(n, nullptr);
  }
  if (present && fedChips_ < slot + 1) {
    for (std::size_t n = 0; n < socket_.sockets(); ++n) {
      const sim::SimConfig* own = n == 0 ? (feedsFirst_ ? &config_ : nullptr)
                                         : (gang_[n - 1].config ? &*gang_[n - 1].config : nullptr);
      if (own != nullptr) socket_.InsertAt(n, sim::MakeChip(*own));
    }
    fedChips_ = slot + 1;
  }
}

sim::TimingLog* SimPort::timing() {
  return sim::TimingLogOf(socket_.chip());
}

bool SimPort::StartTraceFile(const std::string& path) {
  const sim::TimingLog* log = timing();
  socket_.StreamTrace(nullptr);
  traceFile_ = std::make_unique<sim::VcdFileStream>(
      path, log ? &log->kept() : nullptr,
      socket_.wiring().twoWire ? sim::VcdWires::TwoWire : sim::VcdWires::Serial);
  socket_.StreamTrace(traceFile_.get());
  return true;
}

void SimPort::FinishTraceFile() {
  if (!traceFile_) return;
  socket_.StreamTrace(nullptr);
  // Dropped whatever happens: a trace that could not be written is reported once.
  const std::unique_ptr<sim::VcdFileStream> file = std::move(traceFile_);
  file->Finish();
}

void SimPort::MakeMissingImage(const sim::SimConfig& config) {
  // A new simulated chip comes erased, as a new part does; the file is made
  // now so that the claim below has it. An existing file is never replaced:
  // one of the wrong size is refused when it is loaded.
  if (config.image.empty()) return;
  const std::optional<ChipInfo> info = FindChip(config.chip);
  std::error_code error;
  if (!info || std::filesystem::symlink_status(config.image, error).type() !=
                   std::filesystem::file_type::not_found) {
    return;
  }
  try {
    WriteFileAtomically(config.image, std::vector<uint8_t>(info->sizeBytes, kErasedByte));
  } catch (const FileError& failure) {
    throw UsageError("image \"" + config.image +
                     "\" did not exist and could not be made: " + failure.what());
  }
  setUpNotes_.push_back("sim: image " + config.image + " did not exist; made it erased (" +
                        std::to_string(info->sizeBytes) + " bytes of 0xFF, the " +
                        std::string(info->name) + "'s size)");
}

void SimPort::ClaimImage() {
  // Loaded at the start and stored at the end: two runs at once would each
  // store what they loaded, and the last to end would undo the other's work.
  if (config_.image.empty()) return;
  if (imageLock_.TryLock(config_.image) == LockOutcome::InUse) {
    throw UsageError("image \"" + config_.image +
                     "\" is in use by another run of lpt-eeprom or its window; try again when "
                     "that run has ended");
  }
  // Unlockable: a missing or unreadable image is refused when it is loaded
  // below; a folder where nothing can be created is one where no run can
  // store the image, so none can undo another's.
}

void SimPort::CountAccess() {
  if (config_.failAfter && accesses_ >= *config_.failAfter) {
    throw PortFault("simulated port stopped answering after " + std::to_string(accesses_) +
                    " accesses (fail-after)");
  }
  ++accesses_;
  FollowFeed();
}

uint8_t SimPort::Read(uint16_t port) {
  CountAccess();
  const std::optional<PortRegister> reg = RegisterAt(port);
  return reg ? socket_.ReadRegister(RegisterOffset(*reg)) : 0xFF;
}

void SimPort::Write(uint16_t port, uint8_t value) {
  CountAccess();
  if (const std::optional<PortRegister> reg = RegisterAt(port)) {
    socket_.WriteRegister(RegisterOffset(*reg), value);
  }
}

std::string SimPort::Describe() const {
  std::string text = "sim " + config_.chip;
  text += clock_.mode() == sim::Clock::Mode::Virtual ? " (virtual time)" : " (real time)";
  if (!config_.image.empty()) text += ", image " + config_.image;
  return text;
}

std::optional<uint64_t> SimPort::AccessCostNs() const {
  return clock_.mode() == sim::Clock::Mode::Virtual ? config_.accessNs : 0;
}

std::string SimPort::ProbeOutcome(bool faulted) const {
  return faulted ? "fault simulated (probe=fault)" : "not needed (simulated socket)";
}

TimeSource& SimPort::time() {
  return time_ ? *time_ : RealTime();
}

void SimPort::StoreImage() {
  for (std::size_t n = 1; n < socket_.sockets(); ++n) {
    GangSocket& own = gang_[n - 1];
    sim::Chip* chip = socket_.chipAt(n);
    if (!own.config || own.config->image.empty() || config_.feed || chip == nullptr) continue;
    if (chip->Memory() == own.stored) continue;
    sim::StoreImage(*chip, own.config->image);
    own.stored = chip->Memory();
  }
  if (config_.image.empty() || config_.feed || socket_.chip() == nullptr) return;
  if (socket_.chip()->Memory() == storedImage_) return;
  sim::StoreImage(*socket_.chip(), config_.image);
  storedImage_ = socket_.chip()->Memory();
}

}  // namespace lpt
