#pragma once
// The simulated socket as a port backend, chosen with --port sim:...
#include <memory>
#include <vector>

#include "hardware/PortBackend.h"
#include "hardware/TimeSource.h"
#include "sim/SimConfig.h"
#include "sim/Socket.h"
#include "sim/TimingLog.h"
#include "sim/Vcd.h"
#include "support/FileLock.h"

namespace lpt {

class SimPort final : public PortBackend {
 public:
  // Builds the chip and loads its image (made erased at the chip's size
  // when the file does not exist), which stays claimed for this run
  // (support/FileLock.h): a second run on the same image, in this process
  // or another, is refused until the first has ended. Throws UsageError. The first
  // port's three registers are the socket's; other ports read 0xFF and
  // ignore writes. With fail-after=N every access after the first N throws
  // PortFault.
  explicit SimPort(const sim::SimConfig& config);
  // Prints the chip's timing violations to stderr, when there are any.
  ~SimPort() override;
  uint8_t Read(uint16_t port) override;
  void Write(uint16_t port, uint8_t value) override;
  std::string Describe() const override;
  std::vector<std::string> SetUpNotes() const override { return setUpNotes_; }

  // The socket needs no port rights: probe=fault stands in for a fault, so
  // that the driver path runs for real while the traffic stays here.
  std::optional<bool> ProbeFaults() override { return config_.probeFault; }
  std::string ProbeOutcome(bool faulted) const override;
  DriverFallback WhenDriverRefused() const override { return DriverFallback::HoldDevice; }
  // Stores the image back when one was given; throws FileError.
  void StoreAtShutDown() override { StoreImage(); }
  TimeSource* WaitTime() override { return time_.get(); }
  // The configured access-ns under virtual time. In real time an access
  // costs whatever the call does, which is nothing to count on: 0.
  std::optional<uint64_t> AccessCostNs() const override;
  sim::Trace* RegisterTrace() override { return &socket_.trace(); }

  sim::Socket& socket() { return socket_; }
  sim::Clock& clock() { return clock_; }
  const sim::SimConfig& config() const { return config_; }
  // The time source that waits use while this socket is active: the
  // socket's clock under virtual time, the real source otherwise.
  TimeSource& time();
  // Writes the image back when one was given and the chip's memory is no
  // longer what was loaded (a read or a verify writes nothing, so it never
  // fails for want of room); throws FileError.
  void StoreImage();
  // The timing rules the host broke on this socket's chip; nullptr when the
  // socket holds no timing-checked chip (empty, stuck output).
  sim::TimingLog* timing();
  // A gang board's sockets (1 elsewhere); socket 0 is socket 1, the one
  // above. The timing log of one, nullptr as for timing().
  std::size_t sockets() const { return socket_.sockets(); }
  sim::TimingLog* timingAt(std::size_t socket);
  // feed=: what each chip taken out of the socket held, in order, and the
  // socket each came from (1 for socket 1; on a gang board the sockets of
  // one load in socket order).
  const std::vector<std::vector<uint8_t>>& removedChips() const { return removed_; }
  const std::vector<std::size_t>& removedFrom() const { return removedFrom_; }
  // The timing rules broken on the chips taken out, as the socket's
  // summary says them; empty when none.
  const std::string& removedViolations() const { return removedViolations_; }
  bool StartTraceFile(const std::string& path) override;
  void FinishTraceFile() override;

 private:
  void CountAccess();
  // feed=: the chip of this moment in the socket, or none.
  void FollowFeed();
  void MakeMissingImage(const sim::SimConfig& config);
  void ClaimImage();

  // Sockets 2 and up of a gang board, with their own images.
  struct GangSocket {
    std::optional<sim::SimConfig> config;  // none: empty
    std::unique_ptr<FileLock> lock;
    std::vector<uint8_t> stored;
  };
  void MakeGang();

  sim::SimConfig config_;
  FileLock imageLock_;
  std::vector<GangSocket> gang_;
  sim::Clock clock_;
  sim::Socket socket_;
  std::unique_ptr<TimeSource> time_;
  uint64_t accesses_ = 0;
  std::vector<uint8_t> storedImage_;  // what the image file holds
  uint64_t fedChips_ = 0;             // feed=: chips inserted so far
  std::vector<std::vector<uint8_t>> removed_;
  std::vector<std::size_t> removedFrom_;
  bool feedsFirst_ = true;         // socket 1 is fed (not empty=1)
  std::string removedViolations_;  // the timing rules broken on chips taken out
  std::vector<std::string> setUpNotes_;
  // Declared after the socket, which hands it every access: gone first.
  std::unique_ptr<sim::VcdFileStream> traceFile_;
};

// The active simulated socket, or nullptr when the port is not simulated:
// for tests and benchmarks that look inside the socket. Kept with the
// factory, the one place that knows which backend it built.
SimPort* ActiveSimPort();

}  // namespace lpt
