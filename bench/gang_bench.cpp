// Four chips on the gang board against one on the socket: a whole write
// with verify (start-up, power-up, the check before the command, the read
// that finds what to skip, the writes, the verify, power-down) in the
// simulated socket's virtual time at 1 us per port access, every chip
// starting with every byte different from the image. Counters: one_ms
// (one chip on the socket), gang_ms (four chips on the gang board) and
// x_one, their ratio: the goal is at most 1.15, four chips for the price
// of one. serial_ms and x_serial: the same with a serial number in one
// page (word) of each chip, which goes to each chip on its own.
// one_check_ms and gang_check_ms: the time up to the end of the check
// before the command.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BenchUi.h"
#include "chips/Catalogue.h"
#include "hardware/SimPort.h"
#include "hardware/nthard.h"
#include "session/ChipSession.h"
#include "session/GangSession.h"
#include "session/WriteAndVerify.h"

namespace lpt {
namespace {

using bench::NoProgress;
using bench::QuietUi;

constexpr double kNsPerMs = 1e6;
const std::string kVirtual = ",time=virtual,access-ns=1000";

struct Part {
  const char* chip;
  std::optional<int> org;
  const char* label;
};

std::vector<uint8_t> Pattern(uint32_t size) {
  std::vector<uint8_t> bytes(size);
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3 + (i >> 8) * 101);
  return bytes;
}

std::vector<uint8_t> Inverted(std::vector<uint8_t> bytes) {
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(~byte);
  return bytes;
}

// One chip on the socket; returns the virtual time, false in ok when it
// did not verify.
double OneChip(const Part& part, bool& ok, double& checkNs) {
  QuietUi ui;
  NoProgress progress;
  CancelFlag cancel;
  SessionOptions options;
  options.port = "sim:" + std::string(part.chip) + kVirtual;
  options.access.timing = TimingProfile::Fast;
  const ChipPlan plan = PlanChip({part.chip, part.org});
  const std::vector<uint8_t> image = Pattern(plan.length);
  double ns = 0;
  {
    ChipSession session(options, plan, "write", ui);
    checkNs = static_cast<double>(ActiveSimPort()->clock().NowNs());
    ActiveSimPort()->socket().chip()->Memory() = Inverted(image);
    ok = WriteAndVerify(session, plan, ImageRequest(image), progress, cancel).mismatch.count() ==
             0 &&
         ok;
    session.Close();
    ns = static_cast<double>(ActiveSimPort()->clock().NowNs());
  }
  ResetPorts();
  return ns;
}

// Four chips on the gang board; serial: each chip's own byte in the
// second page (word).
double FourChips(const Part& part, bool serial, bool& ok, double& checkNs) {
  QuietUi ui;
  NoProgress progress;
  CancelFlag cancel;
  SessionOptions options;
  options.port = "sim:gang:" + std::string(part.chip) + kVirtual;
  options.adapter = "gang";
  options.access.timing = TimingProfile::Fast;
  const ChipPlan plan = PlanChip({part.chip, part.org});
  const std::vector<uint8_t> image = Pattern(plan.length);
  std::vector<WriteRequest> requests;
  for (uint8_t n = 0; n < (serial ? 4 : 1); ++n) {
    std::vector<uint8_t> own = image;
    if (serial) own[plan.chip.pageBytes + 1] = static_cast<uint8_t>(0x10 + n);
    requests.push_back(ImageRequest(own));
  }
  double ns = 0;
  {
    GangSession gang(options, plan, "write", ui);
    checkNs = static_cast<double>(ActiveSimPort()->clock().NowNs());
    for (std::size_t n = 0; n < 4; ++n) {
      ActiveSimPort()->socket().chipAt(n)->Memory() = Inverted(image);
    }
    for (const SocketResult& result : gang.Write(requests, progress, cancel)) {
      ok = result.outcome == SocketOutcome::Done && ok;
    }
    gang.Close();
    ns = static_cast<double>(ActiveSimPort()->clock().NowNs());
  }
  ResetPorts();
  return ns;
}

void GangWriteVerify(benchmark::State& state, Part part) {
  bool ok = true;
  double one = 0, gang = 0, serial = 0, oneCheck = 0, gangCheck = 0, serialCheck = 0;
  for (auto _ : state) {
    one = OneChip(part, ok, oneCheck);
    gang = FourChips(part, false, ok, gangCheck);
    serial = FourChips(part, true, ok, serialCheck);
  }
  if (!ok) state.SkipWithError("a chip did not verify");
  state.counters["one_ms"] = one / kNsPerMs;
  state.counters["gang_ms"] = gang / kNsPerMs;
  state.counters["x_one"] = gang / one;
  state.counters["serial_ms"] = serial / kNsPerMs;
  state.counters["x_serial"] = serial / one;
  // Up to the end of the check before the command (start-up and power-up
  // included): the gang board checks its sockets one after another.
  state.counters["one_check_ms"] = oneCheck / kNsPerMs;
  state.counters["gang_check_ms"] = gangCheck / kNsPerMs;
}

int RegisterAll() {
  const Part parts[] = {{"25040", {}, "25040"}, {"93C66", 16, "93C66x16"}, {"93C66", 8, "93C66x8"}};
  for (const Part& part : parts) {
    const std::string name = std::string("virtual/gang/") + part.label + "/write_verify_x4";
    benchmark::RegisterBenchmark(name.c_str(), GangWriteVerify, part)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}

const int kRegistered = RegisterAll();

}  // namespace
}  // namespace lpt
