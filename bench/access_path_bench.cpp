// Whole chip commands on both access paths, as the command line runs them
// (a chip session: start-up, power-up, the operation, power-down).
//
// Virtual time, 1 us per port access, for every catalogue part in each
// organisation (24xx: in standard and in fast mode): read, write with verify, a second write of the
// same image, verify, and (93xx) erase. Each is printed beside a lower bound worked out from the
// simulated chip's own parameters, never from the program's code: the port accesses the bits need
// at that cost (two clock edges per bit sent, two plus a sample per bit received, select and
// deselect per instruction, the status that shows ready once per cycle), the chip's real write
// cycles, and the supply's settling time. Counters: sim_ms (the command in virtual time), bound_ms,
// x_bound (their ratio); x_verify for a second write, against a verify of the same chip. The fast
// path's write reads first to skip what the chip holds; the bound does not count that read, so what
// it costs shows in x_bound.
//
// read --passes 2 on a clean socket beside one read (x_read: their ratio,
// virtual time and real time alike).
//
// Real time on the simulated socket (time=real) for the commands of the
// README's table: the 25040 and the 93C66 in both organisations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BenchUi.h"
#include "chips/Catalogue.h"
#include "hardware/SimPort.h"
#include "hardware/nthard.h"
#include "session/ChipAccess.h"
#include "session/ChipSession.h"
#include "session/ReadPasses.h"
#include "session/WriteAndVerify.h"
#include "sim/I2c24Chip.h"
#include "sim/Microwire93Chip.h"
#include "sim/Spi25Chip.h"
#include "sim/TimingRules.h"

namespace lpt {
namespace {

using bench::NoProgress;
using bench::QuietUi;

constexpr uint64_t kAccessNs = 1000;
constexpr double kNsPerMs = 1e6;

// WriteVerify and WriteAllVerify start from a chip whose every byte differs
// from the image; Rewrite, Verify and Read from one that holds it.
// ReadTwice is read --passes 2.
enum class Command { Read, ReadTwice, WriteVerify, WriteAllVerify, Rewrite, Verify, Erase };

const char* CommandName(Command command) {
  switch (command) {
    case Command::Read:
      return "read";
    case Command::ReadTwice:
      return "read_passes_2";
    case Command::WriteVerify:
      return "write_verify";
    case Command::WriteAllVerify:
      return "write_all_verify";
    case Command::Rewrite:
      return "rewrite_same";
    case Command::Verify:
      return "verify";
    case Command::Erase:
      return "erase";
  }
  return "?";
}

struct Part {
  ChipInfo chip;
  int wordBits;
  bool i2cFast = false;  // 24xx: the bus at fast-mode minimums, on a part that takes them
  std::string label() const {
    std::string name(chip.name);
    if (chip.family == ChipFamily::Microwire93) {
      name += 'x';  // appended apart: g++ 12 warns about the operator+ chain (-Wrestrict)
      name += std::to_string(wordBits);
    }
    if (chip.family == ChipFamily::I2c24) name += i2cFast ? "-fast" : "-standard";
    return name;
  }
};

std::vector<uint8_t> Pattern(uint32_t size) {
  std::vector<uint8_t> bytes(size);
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3 + (i >> 8) * 101);
  return bytes;
}

// One command in its own session; the chip starts out holding before.
// Returns false when the command did not give the image back.
bool RunCommand(const Part& part, Command command, TimingProfile timing,
                const std::string& socket) {
  QuietUi ui;
  NoProgress progress;
  CancelFlag cancel;
  SessionOptions options;
  options.port = "sim:" + std::string(part.chip.name) + socket;
  if (part.i2cFast) *options.port += ",speed=fast";
  options.access.timing = timing;
  options.access.i2cFast = part.i2cFast;
  options.access.writeAll = command == Command::WriteAllVerify;
  PartChoice choice{std::string(part.chip.name), {}};
  if (part.chip.family == ChipFamily::Microwire93) choice.org = part.wordBits;
  const ChipPlan plan = PlanChip(choice);
  const std::vector<uint8_t> image = Pattern(plan.length);
  const bool holdsImage = command == Command::Rewrite || command == Command::Verify ||
                          command == Command::Read || command == Command::ReadTwice;
  std::vector<uint8_t> before = image;
  if (!holdsImage) {
    for (uint8_t& byte : before) byte = static_cast<uint8_t>(~byte);
  }
  bool same = true;
  {
    ChipSession session(options, plan, "", ui);
    ActiveSimPort()->socket().chip()->Memory() = before;
    switch (command) {
      case Command::Read:
      case Command::Verify:
        same = Compare(plan, image, ReadChip(session, plan, progress, cancel)).count() == 0;
        break;
      case Command::ReadTwice: {
        const PassComparison passes =
            ComparePasses(plan, ReadPasses(session, plan, 2, progress, cancel));
        same = passes.agreed() && Compare(plan, image, passes.majority).count() == 0;
        break;
      }
      case Command::WriteVerify:
      case Command::WriteAllVerify:
      case Command::Rewrite:
        same =
            WriteAndVerify(session, plan, ImageRequest(image), progress, cancel).mismatch.count() ==
            0;
        break;
      case Command::Erase: {
        WriteRequest erase = EraseRequest();
        erase.verify = false;
        WriteAndVerify(session, plan, erase, progress, cancel);
        break;
      }
    }
    session.Close();
  }
  return same;
}

// 24xx: every bit takes at least the bus's SCL low and high time, and at
// least its port accesses (two clock edges per bit; a bit the chip sends is
// sampled too); a START or STOP takes its set-up and hold. One read frame
// for the whole chip (control, address, repeated START, control, data);
// each page frame, then its write cycle and the one poll the chip answers.
double I2cBoundNs(const Part& part, Command command, double powerUp) {
  const sim::TimingLimits l =
      part.i2cFast ? sim::I2cFastModeLimits() : sim::DefaultTimingLimits(ChipFamily::I2c24);
  const double c = kAccessNs;
  const double bitNs = static_cast<double>(l.clockLowNs + l.clockHighNs);
  const double sent = std::max(bitNs, 2 * c), received = std::max(bitNs, 3 * c);
  const double byteOut = 8 * sent + received, byteIn = 8 * received + sent;
  const double start = static_cast<double>(l.startSetupNs + l.startHoldNs);
  const double stop = static_cast<double>(l.stopSetupNs + l.busFreeNs);
  const double address = byteOut * (1 + part.chip.i2cAddressBytes);
  const double read = start + address + start + byteOut + byteIn * part.chip.sizeBytes + stop;
  if (command == Command::Read || command == Command::Verify) return powerUp + read;
  if (command == Command::ReadTwice) return powerUp + 2 * read;
  const sim::I2c24Params model = sim::DefaultI2c24Params(part.chip);
  const double pages = static_cast<double>(part.chip.sizeBytes / model.pageBytes);
  const double page = start + address + byteOut * model.pageBytes + stop +
                      static_cast<double>(model.writeCycleActualNs) + start + byteOut + stop;
  return powerUp + pages * page + read;
}

// The lower bound, from the simulated chip's parameters. A write cycle
// starts with the access that deselects the chip, so that access is inside
// the cycle; after the cycle the chip has to be seen ready once.
double BoundNs(const Part& part, Command command) {
  const double c = kAccessNs;
  const double powerUp = static_cast<double>(sim::DefaultTimingLimits(part.chip.family).powerUpNs);
  const uint32_t size = part.chip.sizeBytes;
  if (part.chip.family == ChipFamily::I2c24) return I2cBoundNs(part, command, powerUp);
  if (part.chip.family == ChipFamily::Spi25) {
    const sim::Spi25Params model = sim::DefaultSpi25Params(part.chip);
    const double addressBits = 8.0 * part.chip.spiAddressBytes;
    // Select, two edges per bit sent, a sample and two edges per bit
    // received, deselect.
    auto frame = [c](double bitsOut, double bitsIn) { return c * (2 + 2 * bitsOut + 3 * bitsIn); };
    const double read = frame(8 + addressBits, 8.0 * size);
    if (command == Command::Read || command == Command::Verify) return powerUp + read;
    if (command == Command::ReadTwice) return powerUp + 2 * read;
    const double pages = static_cast<double>(size / model.pageBytes);
    // After the cycle: the status byte of an RDSR shifted in, and deselect.
    const double seenReady = c * (3 * 8 + 1);
    const double page = frame(8, 0) + frame(8 + addressBits + 8.0 * model.pageBytes, 0) - c +
                        static_cast<double>(model.writeCycleActualNs) + seenReady;
    return powerUp + pages * page + read;
  }
  const sim::Microwire93Params model = sim::DefaultMicrowire93Params(part.chip);
  const MicrowireGeometry g = GeometryFor(part.chip, part.wordBits);
  // Select with the start bit's level and the start bit's edge; two edges
  // per bit after it; the last fall and deselect.
  auto instruction = [c](double bits) { return c * (2 + 2 * bits + 2); };
  // After the cycle: one sample of DO showing ready, and deselect.
  const double seenReady = 2 * c;
  const double longOpcode = instruction(2.0 + g.addressBits);
  const double read =
      instruction(2.0 + g.addressBits) + 3 * c * g.wordBits * static_cast<double>(g.words);
  switch (command) {
    case Command::Read:
    case Command::Verify:
      return powerUp + read;
    case Command::ReadTwice:
      return powerUp + 2 * read;
    case Command::Erase:
      return powerUp + 2 * longOpcode + longOpcode - c +
             static_cast<double>(model.eraseAllActualNs) + seenReady;
    case Command::WriteVerify:
    case Command::WriteAllVerify:
    case Command::Rewrite:
      break;
  }
  const double word = instruction(2.0 + g.addressBits + g.wordBits) - c +
                      static_cast<double>(model.writeCycleActualNs) + seenReady;
  return powerUp + 2 * longOpcode + static_cast<double>(g.words) * word + read;
}

double VirtualNs() {
  return static_cast<double>(ActiveSimPort()->clock().NowNs());
}

const std::string kVirtual = ",time=virtual,access-ns=" + std::to_string(kAccessNs);

void VirtualCommand(benchmark::State& state, Part part, Command command, TimingProfile timing) {
  double ns = 0;
  bool same = true;
  for (auto _ : state) {
    same = RunCommand(part, command, timing, kVirtual) && same;
    ns = VirtualNs();
    ResetPorts();
  }
  if (!same) state.SkipWithError("the chip did not give the image back");
  const double bound =
      command == Command::Rewrite ? BoundNs(part, Command::Verify) : BoundNs(part, command);
  state.counters["sim_ms"] = ns / kNsPerMs;
  state.counters["bound_ms"] = bound / kNsPerMs;
  state.counters["x_bound"] = ns / bound;
  if (command == Command::Rewrite) {
    RunCommand(part, Command::Verify, timing, kVirtual);
    state.counters["x_verify"] = ns / VirtualNs();
    ResetPorts();
  }
  if (command == Command::ReadTwice) {
    RunCommand(part, Command::Read, timing, kVirtual);
    state.counters["x_read"] = ns / VirtualNs();
    ResetPorts();
  }
}

// Seconds of a command on the real clock.
double RealSeconds(const Part& part, Command command, TimingProfile timing, bool& same) {
  const auto start = std::chrono::steady_clock::now();
  same = RunCommand(part, command, timing, "") && same;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  ResetPorts();
  return took.count();
}

void RealCommand(benchmark::State& state, Part part, Command command, TimingProfile timing) {
  bool same = true;
  double seconds = 0;
  for (auto _ : state) seconds = RealSeconds(part, command, timing, same);
  if (!same) state.SkipWithError("the chip did not give the image back");
  if (command == Command::ReadTwice) {
    state.counters["x_read"] = seconds / RealSeconds(part, Command::Read, timing, same);
  }
}

const char* ProfileName(TimingProfile timing) {
  return timing == TimingProfile::Fast ? "fast" : "reference";
}

// "virtual/fast/25040/read". Appended piece by piece: g++ 12 warns about
// the operator+ chain (-Wrestrict).
std::string BenchName(const char* clock, TimingProfile timing, const Part& part, Command command) {
  std::string name = clock;
  name += '/';
  name += ProfileName(timing);
  name += '/';
  name += part.label();
  name += '/';
  name += CommandName(command);
  return name;
}

// Registered from main's static set-up, as BENCHMARK() would: one per
// part, organisation, command and path.
int RegisterAll() {
  std::vector<Part> parts;
  for (const ChipInfo& chip : kCatalogue) {
    if (chip.family == ChipFamily::I2c24) {
      parts.push_back({chip, 8, false});
      parts.push_back({chip, 8, true});
      continue;
    }
    if (chip.family == ChipFamily::Spi25) {
      parts.push_back({chip, 8});
      continue;
    }
    for (int wordBits : {16, 8}) {
      if (HasWordBits(chip, wordBits)) parts.push_back({chip, wordBits});
    }
  }
  for (TimingProfile timing : {TimingProfile::Fast, TimingProfile::Reference}) {
    for (const Part& part : parts) {
      // The reference path keeps its own slow timing: one two-wire row each.
      if (timing == TimingProfile::Reference && part.i2cFast) continue;
      std::vector<Command> commands = {Command::Read, Command::ReadTwice, Command::WriteVerify,
                                       Command::Rewrite, Command::Verify};
      if (timing == TimingProfile::Fast) commands.push_back(Command::WriteAllVerify);
      if (part.chip.family == ChipFamily::Microwire93) commands.push_back(Command::Erase);
      for (Command command : commands) {
        const std::string name = BenchName("virtual", timing, part, command);
        benchmark::RegisterBenchmark(name.c_str(), VirtualCommand, part, command, timing)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  const std::vector<Part> table = {
      {*FindChip("25040"), 8}, {*FindChip("93C66"), 16}, {*FindChip("93C66"), 8}};
  for (TimingProfile timing : {TimingProfile::Fast, TimingProfile::Reference}) {
    for (const Part& part : table) {
      for (Command command : {Command::Read, Command::ReadTwice, Command::WriteVerify}) {
        const std::string name = BenchName("real", timing, part, command);
        benchmark::RegisterBenchmark(name.c_str(), RealCommand, part, command, timing)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  return 0;
}

const int kRegistered = RegisterAll();

}  // namespace
}  // namespace lpt
