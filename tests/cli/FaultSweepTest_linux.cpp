// The port stops answering after N register accesses, for N from the first
// access of start-up to past the last of the power-down, for every chip
// command on one part of each family. Whatever N is, the tool ends with 0 or
// the port-failure code 2 and says so, never leaves a temporary or partial
// output file, and the simulated chip's image file is whole: unchanged by a
// command that only reads, and otherwise holding only old, new or (for a
// write cut short) undefined bytes, or the one marker byte that the check
// before a write names in its message, with the value to put back.
//
// Linux only: these are hundreds of runs, and under Wine each would cost a
// Wine process start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>

#include "CliFixture.h"

namespace lpt::test {

namespace {

// What a byte cut short in its write cycle holds in the simulated chip.
constexpr uint8_t kUndefinedByte = 0xA5;
// Growth of the access counts between the first few and the end.
constexpr double kSweepGrowth = 1.5;
constexpr uint64_t kFirstCounts = 12;

struct SweepCase {
  const char* name;
  const char* chip;
  size_t size;
  std::vector<std::string> arguments;  // without -c and --port
  std::vector<uint8_t> result;         // the chip after a complete run; empty: unchanged
  bool erasesFirst = false;            // bytes may also read 0xFF in between (93xx ERAL)
};

// The cell that the check before a write names as left holding its
// marker, where the port stopped between the marker and its restore.
struct NamedMarker {
  size_t address;
  uint8_t value;
};

std::optional<NamedMarker> MarkerNamedIn(const std::string& said) {
  static const std::regex named("wrote marker 0x([0-9A-F]{2}) at 0x([0-9A-F]+) .* may hold 0x");
  std::smatch found;
  if (!std::regex_search(said, found, named)) return std::nullopt;
  return NamedMarker{std::stoul(found[2].str(), nullptr, 16),
                     static_cast<uint8_t>(std::stoul(found[1].str(), nullptr, 16))};
}

void PrintTo(const SweepCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<uint8_t> Old(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  return bytes;
}

std::vector<uint8_t> New(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

std::vector<uint8_t> Repeated(size_t size, std::vector<uint8_t> unit) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = unit[i % unit.size()];
  return bytes;
}

std::vector<SweepCase> Cases() {
  std::vector<SweepCase> cases;
  for (const auto& [chip, size, fillValue, filled] :
       {std::tuple<const char*, size_t, const char*, std::vector<uint8_t>>{
            "25040", 512, "5A", {0x5A}},
        {"93C46", 128, "1234", {0x34, 0x12}}}) {
    const bool microwire = chip[0] == '9';
    const std::string part(chip);
    cases.push_back({"read", chip, size, {"read", "-o", "out.bin"}, {}});
    cases.push_back({"verify", chip, size, {"verify", "-i", "same.bin"}, {}});
    cases.push_back({"write", chip, size, {"write", "-i", "in.bin"}, New(size)});
    cases.push_back({"erase", chip, size, {"erase"}, std::vector<uint8_t>(size, 0xFF)});
    cases.push_back(
        {"fill", chip, size, {"fill", "--value", fillValue}, Repeated(size, filled), microwire});
    if (!microwire) cases.push_back({"status", chip, size, {"status"}, {}});
  }
  return cases;
}

class FaultSweepTest : public CliTest, public ::testing::WithParamInterface<SweepCase> {
 protected:
  // One run failing after accesses; true when it succeeded.
  bool RunFailingAfter(uint64_t accesses) {
    const SweepCase& c = GetParam();
    const std::vector<uint8_t> old = Old(c.size);
    MakeChip(old);
    MakeFile("in.bin", New(c.size));
    MakeFile("same.bin", old);
    std::filesystem::remove(PathOf("out.bin"));
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-q", "-c", c.chip, "--port",
                                       Sim(c.chip, ",fail-after=" + std::to_string(accesses))});
    const ToolRun run = Run(arguments);
    ++runs_;
    SCOPED_TRACE("fail-after=" + std::to_string(accesses));

    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 2) << Said(run);
    if (run.exitCode != 0) {
      EXPECT_EQ(run.err.rfind("lpt-eeprom: the port failed", 0), 0u) << Said(run);
    }
    const bool done = run.exitCode == 0;
    std::vector<std::string> expected = {kChipImage, "in.bin", "same.bin"};
    if (done && c.arguments.front() == "read") expected.push_back("out.bin");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected) << "a partial or temporary file\n" << Said(run);
    if (done && c.arguments.front() == "read") {
      EXPECT_EQ(FileBytes("out.bin"), old);
    }

    const std::vector<uint8_t> memory = ChipMemory();
    EXPECT_EQ(memory.size(), c.size) << "the image file is cut short";
    if (c.result.empty()) {
      EXPECT_EQ(memory, old);
    } else if (done) {
      EXPECT_EQ(memory, c.result);
    } else {
      const std::optional<NamedMarker> marker = MarkerNamedIn(run.err);
      for (size_t i = 0; i < std::min(memory.size(), c.size); ++i) {
        const uint8_t b = memory[i];
        const bool named = marker && marker->address == i && marker->value == b;
        const bool allowed = b == old[i] || b == c.result[i] || b == kUndefinedByte || named ||
                             (c.erasesFirst && b == 0xFF);
        if (!allowed) {
          ADD_FAILURE() << "byte " << i << " holds " << int{b} << ", neither old nor new";
          break;
        }
      }
    }
    return done;
  }

  int runs_ = 0;
};

}  // namespace

TEST_P(FaultSweepTest, EveryAccessCountEndsCleanly) {
  Allow(kMwWritePollStartBit);  // 93xx writes run on the reference path
  // The first accesses (probe, power-up) one by one, then growing steps
  // until a run completes.
  uint64_t failed = 0;
  uint64_t accesses = 0;
  while (!RunFailingAfter(accesses)) {
    ASSERT_FALSE(HasFailure());
    ASSERT_LT(accesses, uint64_t{1} << 24) << "never completed";
    failed = accesses;
    accesses = accesses < kFirstCounts
                   ? accesses + 1
                   : static_cast<uint64_t>(static_cast<double>(accesses) * kSweepGrowth);
  }
  // The edge, found by halving: the last access the command needs, where
  // the failure falls in its power-down.
  uint64_t succeeded = accesses;
  while (succeeded - failed > 1 && !HasFailure()) {
    const uint64_t middle = failed + (succeeded - failed) / 2;
    (RunFailingAfter(middle) ? succeeded : failed) = middle;
  }
  std::cout << "[ sweep    ] " << GetParam().name << " " << GetParam().chip << ": " << runs_
            << " runs, the command takes " << succeeded << " accesses\n";
}

INSTANTIATE_TEST_SUITE_P(Commands, FaultSweepTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                           return std::string(info.param.name) + "_" + info.param.chip;
                         });

}  // namespace lpt::test
