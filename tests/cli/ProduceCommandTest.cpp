// produce as a person runs it: a job file with a mistake is refused with
// its line and leaves no record; a run on fed chips says a line per chip
// and the tally, and --report prints the record and writes it as CSV.
#include <gtest/gtest.h>

#include "CliFixture.h"

namespace lpt::test {
namespace {

const std::string kJob =
    "part = 25040\nimage = board.bin\n"
    "[field serial]\naddress = 0x10\nlength = 6\nform = ascii-dec\nfirst = 1\nlast = 999\n";

class ProduceCommandTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    MakeFile("board.bin", Pattern(512));
  }
  void MakeJob(const std::string& text) const {
    MakeFile("board.job", std::vector<uint8_t>(text.begin(), text.end()));
  }
};

TEST_F(ProduceCommandTest, AJobWithAMistakeIsRefusedBeforeAnything) {
  MakeJob(kJob.substr(0, kJob.find("last")) + "step = 5\nlast = 999\n");
  const ToolRun run = Run({"produce", "board.job", "--port", "sim:25040,time=virtual,feed=1"});
  EXPECT_EQ(run.exitCode, 3) << Said(run);
  EXPECT_EQ(
      run.err.rfind("lpt-eeprom: board.job:8: step: 5 from 1 never reaches the last value 999", 0),
      0u)
      << run.err;
  EXPECT_EQ(Names(), (std::vector<std::string>{"board.bin", "board.job"})) << "a record was made";
}

TEST_F(ProduceCommandTest, ARunSaysEachChipAndTheReportWritesTheRecord) {
  MakeJob(kJob);
  const ToolRun run = Run({"produce", "board.job", "--port", "sim:25040,time=virtual,feed=2",
                           "--count", "2", "--station", "bench1"});
  EXPECT_EQ(run.exitCode, 0) << Said(run);
  EXPECT_NE(run.out.find("chip 1: serial=1: verified"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("chip 2: serial=2: verified"), std::string::npos) << run.out;
  EXPECT_NE(
      run.out.find("2 verified, 0 failed; 2 chips, as asked; the pool: 997 of 999 values left"),
      std::string::npos)
      << run.out;

  const ToolRun report = Run({"produce", "board.job", "--report"});
  EXPECT_EQ(report.exitCode, 0) << Said(report);
  const std::vector<uint8_t> csv = FileBytes("board-record.csv");
  const std::string text(csv.begin(), csv.end());
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "time,station,part,adapter,value,values,crc32,outcome,socket");
  EXPECT_NE(text.find(",bench1,25040,socket,2,serial=2,"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
}

// The job names the cable: the simulated socket follows it, every chip's
// row names it, and --adapter overrides it for one run.
TEST_F(ProduceCommandTest, TheJobsAdapterDrivesTheRunAndIsInTheRecord) {
  MakeJob("adapter = STK200\n" + kJob);
  const ToolRun run = Run({"produce", "board.job", "--port", "sim:25040,time=virtual,feed=1",
                           "--count", "1", "--station", "bench1"});
  EXPECT_EQ(run.exitCode, 0) << Said(run);
  const ToolRun other = Run({"produce", "board.job", "--port", "sim:25040,time=virtual,feed=1",
                             "--count", "1", "--station", "bench1", "--adapter", "dt006"});
  EXPECT_EQ(other.exitCode, 0) << Said(other);

  ASSERT_EQ(Run({"produce", "board.job", "--report"}).exitCode, 0);
  const std::vector<uint8_t> csv = FileBytes("board-record.csv");
  const std::string text(csv.begin(), csv.end());
  EXPECT_NE(text.find(",bench1,25040,stk200,1,serial=1,"), std::string::npos) << text;
  EXPECT_NE(text.find(",bench1,25040,dt006,2,serial=2,"), std::string::npos) << text;

  MakeJob("adapter = mine.adapter\n" + kJob);
  const std::string profile = "select = D7\nselect = D6\n";
  MakeFile("mine.adapter", std::vector<uint8_t>(profile.begin(), profile.end()));
  const ToolRun bad = Run({"produce", "board.job", "--port", "sim:25040,time=virtual,feed=1"});
  EXPECT_EQ(bad.exitCode, 3) << Said(bad);
  EXPECT_EQ(bad.err.rfind("lpt-eeprom: board.job:1: adapter: ", 0), 0u) << bad.err;
  EXPECT_NE(bad.err.find("mine.adapter:2"), std::string::npos) << bad.err;
}

// On the gang board each load's chips are written together, each with its
// own value; a line and a row per chip name its socket, and a chip that
// fails is its socket's alone.
TEST_F(ProduceCommandTest, AGangRunSaysEachChipsSocketAndTheRecordKeepsIt) {
  MakeJob(kJob);
  const ToolRun run =
      Run({"produce", "board.job", "--adapter", "gang", "--port",
           "sim:25040,time=virtual,feed=1,hold-ms=5000,empty=3,fault4=bad-bit,bad-addr4=0x15",
           "--count", "3", "--station", "bench1"});
  EXPECT_EQ(run.exitCode, 1) << Said(run);
  EXPECT_NE(run.out.find("chip 1 (socket 1): serial=1: verified"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("chip 2 (socket 2): serial=2: verified"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("chip 3 (socket 4): serial=3: verify failed: 1 of 512 bytes differ"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("; its value is void"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2 verified, 1 failed; 3 chips, as asked"), std::string::npos) << run.out;

  ASSERT_EQ(Run({"produce", "board.job", "--report"}).exitCode, 0);
  const std::vector<uint8_t> csv = FileBytes("board-record.csv");
  const std::string text(csv.begin(), csv.end());
  EXPECT_NE(text.find(",bench1,25040,gang,2,serial=2,"), std::string::npos) << text;
  EXPECT_NE(text.find(",verified,2\n"), std::string::npos) << text;
  EXPECT_NE(text.find(",gang,3,serial=3,"), std::string::npos) << text;
  EXPECT_EQ(text.find(",verified,3\n"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
}

}  // namespace
}  // namespace lpt::test
