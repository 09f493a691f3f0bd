// The chip commands on the gang board, as a person runs them: every filled
// socket served, one line per socket, the worst socket's exit code, and
// each simulated chip's image file holding what it should.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace lpt::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Image(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
  return bytes;
}

// "s3.img", "dump-3.bin": a name with a socket's number, appended piece by
// piece (g++ 12 warns about the operator+ chain, -Wrestrict).
std::string Numbered(const char* head, int socket, const char* tail) {
  std::string name = head;
  name += std::to_string(socket);
  name += tail;
  return name;
}

class GangCommandTest : public CliTest {
 protected:
  // Four chips, each on its own image file s1.img .. s4.img.
  static std::string GangSim(const std::string& chip, const std::string& extra = "") {
    return "sim:gang:" + chip +
           ",time=virtual,image=s1.img,image2=s2.img,image3=s3.img,image4=s4.img" + extra;
  }
  ToolRun Gang(std::vector<std::string> arguments, const std::string& chip,
               const std::string& extra = "") {
    arguments.insert(arguments.end(),
                     {"-c", chip, "--adapter", "gang", "--port", GangSim(chip, extra)});
    return Run(arguments);
  }
  void MakeChips(const Bytes& memory) const {
    for (int n = 1; n <= 4; ++n) MakeFile(Numbered("s", n, ".img"), memory);
  }
};

// Each family: write programs all four, verify and read see all four, and
// erase and fill reach every chip; the summary names every socket.
TEST_F(GangCommandTest, EveryCommandServesEverySocket) {
  for (const char* chip : {"25040", "93C66"}) {
    SCOPED_TRACE(chip);
    const Bytes image = Image(512, 3);
    MakeChips(Bytes(512, 0xFF));
    MakeFile("image.bin", image);
    ToolRun run = Gang({"write", "-i", "image.bin"}, chip);
    EXPECT_EQ(run.exitCode, 0) << Said(run);
    for (int n = 1; n <= 4; ++n) {
      EXPECT_EQ(FileBytes(Numbered("s", n, ".img")), image) << n;
      EXPECT_NE(run.out.find(Numbered("socket ", n, ": verified; CRC-32 ")), std::string::npos)
          << Said(run);
    }
    EXPECT_NE(run.out.find("on 4 of 4 sockets"), std::string::npos) << Said(run);

    run = Gang({"verify", "-i", "image.bin"}, chip);
    EXPECT_EQ(run.exitCode, 0) << Said(run);
    run = Gang({"read", "-o", "dump-%n.bin"}, chip);
    EXPECT_EQ(run.exitCode, 0) << Said(run);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(FileBytes(Numbered("dump-", n, ".bin")), image);

    run = Gang({"fill", "--value", chip[0] == '9' ? "0x5A5A" : "0x5A"}, chip);
    EXPECT_EQ(run.exitCode, 0) << Said(run);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(FileBytes(Numbered("s", n, ".img")), Bytes(512, 0x5A));
    run = Gang({"erase"}, chip);
    EXPECT_EQ(run.exitCode, 0) << Said(run);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(FileBytes(Numbered("s", n, ".img")), Bytes(512, 0xFF));
  }
}

// Images that do not exist yet are made erased, one note each, every line
// of it with the tool's name as every message of the tool has.
TEST_F(GangCommandTest, EachImageMadeErasedIsANoteOfItsOwn) {
  const ToolRun run = Gang({"read", "-o", "dump-%n.bin"}, "25040");
  EXPECT_EQ(run.exitCode, 0) << Said(run);
  std::istringstream lines(run.err);
  int made = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind("lpt-eeprom: ", 0), 0u) << line;
    if (line.find("did not exist; made it erased") != std::string::npos) ++made;
  }
  EXPECT_EQ(made, 4) << Said(run);
}

// A chip that fails its verify is named by its socket (exit code 1) and the
// others are written; an empty socket refuses the command (exit code 5,
// nothing written) unless --gang-skip-empty leaves it out.
TEST_F(GangCommandTest, AFailingOrEmptySocketIsNamedAndTheOthersFinish) {
  const Bytes image = Image(512, 5);
  MakeFile("image.bin", image);
  MakeChips(Bytes(512, 0xFF));
  ToolRun run = Gang({"write", "-i", "image.bin"}, "25040", ",fault3=bad-bit,bad-addr3=0x20");
  EXPECT_EQ(run.exitCode, 1) << Said(run);
  EXPECT_NE(run.err.find("socket 3: FAILED: verify failed: 1 of 512 bytes differ; first at 0x020"),
            std::string::npos)
      << Said(run);
  EXPECT_NE(run.out.find("on 3 of 4 sockets"), std::string::npos) << Said(run);
  for (int n : {1, 2, 4}) EXPECT_EQ(FileBytes(Numbered("s", n, ".img")), image);

  MakeChips(Bytes(512, 0xFF));
  run = Gang({"write", "-i", "image.bin"}, "25040", ",empty=2");
  EXPECT_EQ(run.exitCode, 5) << Said(run);
  EXPECT_NE(run.err.find("socket 2 holds no chip"), std::string::npos) << Said(run);
  EXPECT_EQ(FileBytes("s1.img"), Bytes(512, 0xFF));

  run = Gang({"write", "--gang-skip-empty", "-i", "image.bin"}, "25040", ",empty=2");
  EXPECT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_NE(run.out.find("socket 2: left out: empty"), std::string::npos) << Said(run);
  for (int n : {1, 3, 4}) EXPECT_EQ(FileBytes(Numbered("s", n, ".img")), image);
}

// What the gang board refuses before any port access: a dump name without
// %n, the 24-series, the reference path, a single-chip command.
TEST_F(GangCommandTest, WhatTheGangBoardCannotTakeIsRefused) {
  MakeFile("image.bin", Bytes(256, 0));
  struct Case {
    std::vector<std::string> arguments;
    const char* said;
  };
  const std::vector<Case> cases = {
      {{"read", "-c", "25040", "-o", "dump.bin"}, "put %n in the name"},
      {{"write", "-c", "24C02", "-i", "image.bin"}, "the 24-series cannot go on a gang board"},
      {{"read", "-c", "25040", "--timing", "reference", "-o", "d-%n.bin"}, "fast path only"},
      {{"status", "-c", "25040"}, "this command speaks to one chip"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--adapter", "gang", "--port", "sim:gang,time=virtual"});
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 3) << Said(run);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << Said(run);
  }
}

// adapters lists the gang board with every socket's select and data-out pin.
TEST_F(GangCommandTest, TheGangBoardIsListedWithEachSocketsPins) {
  const ToolRun run = Run({"adapters", "gang"});
  EXPECT_EQ(run.exitCode, 0) << Said(run);
  for (const char* row :
       {"select:   socket 1 D0 (pin 2), socket 2 D1 (pin 3), socket 3 D2 (pin 4), socket 4 D3 (pin "
        "5)",
        "data-out: socket 1 S7 (pin 11), socket 2 S6 (pin 10), socket 3 S5 (pin 12), socket 4 S4 "
        "(pin 13)",
        "clock:    C1 (pin 14)", "data-in:  C2 (pin 16)", "aux:      C0 (pin 1)",
        "supply:   external"}) {
    EXPECT_NE(run.out.find(row), std::string::npos) << row << "\n" << Said(run);
  }
}

}  // namespace
}  // namespace lpt::test
