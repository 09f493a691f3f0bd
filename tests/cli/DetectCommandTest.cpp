// lpt-eeprom detect as a person and a script see it, and the check before
// every chip command as its exit code 5.
#include <gtest/gtest.h>

#include <random>

#include "CliFixture.h"

namespace lpt::test {

namespace {

std::vector<uint8_t> Random(size_t size) {
  std::mt19937 generator(11);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator());
  return bytes;
}

}  // namespace

TEST_F(CliTest, DetectNamesThePartAndHowSureOrThatNothingAnswers) {
  MakeChip(Random(8192));
  const ToolRun text = Run({"detect", "--port", Sim("25640")});
  ASSERT_EQ(text.exitCode, 0) << Said(text);
  for (const char* line : {"a 25-series chip answers: status register 0x00 (idle)",
                           "\naddress: two bytes (16 bits), certain: ",
                           "\nsize: 8192, 16384, 32768 or 65536 bytes, likely: the content at 0 "
                           "repeats at 0x2000 and not at 0x1000",
                           "\npart: 25640 (also 95640), likely"}) {
    EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << Said(text);
  }
  const ToolRun json = Run({"detect", "--json", "--port", Sim("25640")});
  ASSERT_EQ(json.exitCode, 0) << Said(json);
  for (const char* field :
       {"\"socket\": \"chip\"", "\"family\": \"25\"", "\"addressBytes\": 2",
        "\"sizes\": [8192, 16384, 32768, 65536]", "\"certainty\": \"likely\"",
        "\"part\": \"25640\"", "\"candidates\": [\"25640\", \"25128\", \"25256\", \"25512\"]",
        "\"writeProbes\": []"}) {
    EXPECT_NE(json.out.find(field), std::string::npos) << field << "\n" << Said(json);
  }
  EXPECT_EQ(ChipMemory(), Random(8192));

  const ToolRun empty = Run({"detect", "--port", "sim:empty,time=virtual"});
  EXPECT_EQ(empty.exitCode, 5) << Said(empty);
  EXPECT_EQ(empty.out.rfind("nothing answers: the data-out line reads high", 0), 0u) << Said(empty);
  const ToolRun emptyJson = Run({"detect", "--json", "--port", "sim:empty,time=virtual"});
  EXPECT_EQ(emptyJson.exitCode, 5) << Said(emptyJson);
  for (const char* field : {"\"socket\": \"nothing-answers\"", "\"family\": null", "\"part\": null",
                            "\"candidates\": []", "\"status\": [255, 255, 255]"}) {
    EXPECT_NE(emptyJson.out.find(field), std::string::npos) << field << "\n" << Said(emptyJson);
  }
}

TEST_F(CliTest, DetectWriteProbeSettlesAnErasedChipAndLeavesItAsItWas) {
  MakeBlankChip(256);
  const ToolRun run = Run({"detect", "--write-probe", "--port", Sim("93c56")});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_NE(run.out.find("write probe: wrote 0x0000 at word 0x080 where 0xFFFF was, and it showed "
                         "at 0 too (the memory wraps there); the old value was restored"),
            std::string::npos)
      << Said(run);
  EXPECT_NE(run.out.find("\npart: 93C56 (also 93C56C), certain"), std::string::npos) << Said(run);
  EXPECT_EQ(ChipMemory(), std::vector<uint8_t>(256, 0xFF));

  // On a real port nobody can be asked here: refused before any access.
  const ToolRun real = Run({"detect", "--write-probe", "--port", "direct"});
  EXPECT_EQ(real.exitCode, 3) << Said(real);
  EXPECT_NE(real.err.find("without confirmation: there is no terminal to ask (add --yes)"),
            std::string::npos)
      << Said(real);
}

// A write probe that cannot restore its byte says where and what, in the
// findings, the JSON and on stderr, with exit code 1: on a chip whose write
// cycle never ends (nothing more is sent to it), and on a port that stops
// with the marker in place.
TEST_F(CliTest, AWriteProbeThatCannotRestoreSaysWhichCellHoldsWhat) {
  MakeBlankChip(8192);
  const ToolRun busy =
      Run({"detect", "--write-probe", "--json", "--port", Sim("25640", ",fault=never-ready")});
  EXPECT_EQ(busy.exitCode, 1) << Said(busy);
  for (const char* field : {"\"restored\": false", "\"stopped\": \"chip-busy\"",
                            "\"changed\": [255, 1]", "its state is unknown"}) {
    EXPECT_NE(busy.out.find(field), std::string::npos) << field << "\n" << Said(busy);
  }
  EXPECT_NE(busy.err.find("lpt-eeprom: the write probe could not restore its byte: 0x0FF (or "
                          "0x001) may hold 0x00, 0xFF or a write cut short: its state is "
                          "unknown; its old value was 0xFF"),
            std::string::npos)
      << Said(busy);

  // The latest cut before the 93C56's last marker (word 0x080, which lands
  // on word 0) is restored: the fewest accesses that let detect finish,
  // then back until the port fails with the marker in place.
  const auto cut = [&](uint64_t accesses) {
    MakeBlankChip(256);
    return Run({"detect", "--write-probe", "--port",
                Sim("93c56", ",fail-after=" + std::to_string(accesses))});
  };
  uint64_t low = 0, high = 1u << 20;
  while (low + 1 < high) {
    const uint64_t middle = (low + high) / 2;
    (cut(middle).exitCode == 0 ? high : low) = middle;
  }
  // The restore and its read-back take a few hundred accesses.
  constexpr uint64_t kStep = 10, kSteps = 60;
  ToolRun failed;
  for (uint64_t step = 1; step <= kSteps && high > step * kStep; ++step) {
    failed = cut(high - step * kStep);
    if (failed.err.find("during the write probe") != std::string::npos) break;
  }
  EXPECT_EQ(failed.exitCode, 1) << Said(failed);
  EXPECT_NE(failed.out.find("and then the port failed (simulated port stopped answering after"),
            std::string::npos)
      << Said(failed);
  EXPECT_NE(failed.err.find("lpt-eeprom: the port failed during the write probe (simulated port "),
            std::string::npos)
      << Said(failed);
  EXPECT_NE(failed.err.find("): word 0x000 (the marker written at word 0x080 landed there: the "
                            "memory wraps) may hold 0x0000 where 0xFFFF was: write 0xFFFF back "
                            "there"),
            std::string::npos)
      << Said(failed);
}

// A 93C86 chosen as a 93C46 answers with its own address width in either
// organisation: the write stops before it starts, the chip as it was.
TEST_F(CliTest, TheCheckStopsAWriteToAnotherPartWithTheChipUntouched) {
  const std::vector<uint8_t> held = Random(2048);
  MakeFile("in.bin", std::vector<uint8_t>(128, 0x00));
  struct Case {
    const char* org;
    const char* says;
  };
  for (const Case& c :
       {Case{"16", "takes 10 address bits with ORG high, where the 93C46 (x16) takes 6"},
        Case{"8", "takes 11 address bits with ORG low, where the 93C46 (x8) takes 7"}}) {
    SCOPED_TRACE(c.org);
    MakeChip(held);
    const ToolRun run =
        Run({"write", "-c", "93C46", "--org", c.org, "-i", "in.bin", "--port", Sim("93c86")});
    EXPECT_EQ(run.exitCode, 5) << Said(run);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << Said(run);
    EXPECT_NE(run.err.find("it is a 93C76 or 93C86"), std::string::npos) << Said(run);
    EXPECT_EQ(ChipMemory(), held);
  }
}

// A part chosen larger than the chip, with the same address width: a read
// gives the content twice and warns; a write, an erase or a fill is refused
// with exit code 5 naming the chip's part, the chip as it was.
TEST_F(CliTest, APartChosenLargerThanTheChipIsRefusedBeforeAChange) {
  const std::vector<uint8_t> held = Random(8192);
  MakeChip(held);
  const ToolRun read = Run({"read", "-c", "25128", "-o", "out.bin", "--port", Sim("25640")});
  ASSERT_EQ(read.exitCode, 0) << Said(read);
  EXPECT_NE(read.err.find("lpt-eeprom: warning: the upper half of the 25128 read repeats its lower "
                          "half: the chip may be a 25640 read past its end"),
            std::string::npos)
      << Said(read);

  MakeFile("in.bin", Random(16384));
  const std::string refused =
      "lpt-eeprom: the chip in the socket is a 25640, smaller than the 25128: a marker written at "
      "0x2000 showed at 0, where the memory wraps (the old value was restored)";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"write", "-c", "25128", "-i", "in.bin"},
        std::vector<std::string>{"erase", "-c", "25128"},
        std::vector<std::string>{"fill", "-c", "25128", "--value", "0x55"}}) {
    SCOPED_TRACE(command[0]);
    std::vector<std::string> arguments = command;
    arguments.insert(arguments.end(), {"--port", Sim("25640")});
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 5) << Said(run);
    EXPECT_NE(run.err.find(refused), std::string::npos) << Said(run);
    EXPECT_EQ(ChipMemory(), held);
  }

  MakeBlankChip(256);
  const ToolRun erase = Run({"erase", "-c", "93C66", "--port", Sim("93c56")});
  EXPECT_EQ(erase.exitCode, 5) << Said(erase);
  EXPECT_NE(erase.err.find("the chip in the socket is a 93C56, smaller than the 93C66 (x16)"),
            std::string::npos)
      << Said(erase);
  EXPECT_EQ(ChipMemory(), std::vector<uint8_t>(256, 0xFF));
}

TEST_F(CliTest, AReadOfAnErasedChipSaysItMayBeAbsent) {
  MakeBlankChip(512);
  const ToolRun run = Run({"read", "-c", "25040", "-o", "out.bin", "--port", Sim("25040")});
  ASSERT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_NE(run.err.find("lpt-eeprom: warning: every byte of the 25040 read 0xFF: the chip may be "
                         "erased, or absent"),
            std::string::npos)
      << Said(run);
  EXPECT_EQ(FileBytes("out.bin"), std::vector<uint8_t>(512, 0xFF));

  MakeChip(Random(512));
  const ToolRun data = Run({"read", "-c", "25040", "-o", "out.bin", "--port", Sim("25040")});
  ASSERT_EQ(data.exitCode, 0) << Said(data);
  EXPECT_EQ(data.err.find("warning"), std::string::npos) << Said(data);
}

}  // namespace lpt::test
