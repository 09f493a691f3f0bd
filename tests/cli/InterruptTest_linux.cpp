// A signal in the middle of a write (Ctrl-C, kill, a closed terminal): the
// tool powers the socket down in order, stores the simulated chip and the
// trace, and exits of its own accord with 128 + the signal's number, as a
// shell reports it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CliFixture.h"
#include "sim/VcdReader.h"

namespace lpt::test {

namespace {

struct SignalCase {
  int signal;
  const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class InterruptTest : public CliTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  // Starts the tool in the test's folder with stdout and stderr in files.
  pid_t Start(const std::vector<std::string>& arguments) {
    const std::string tool = ToolPath();
    const pid_t child = fork();
    if (child == 0) {
      const std::string err = PathOf("stderr.txt");
      if (chdir(folder_.c_str()) != 0) _exit(127);
      if (!freopen(err.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(127);
      std::vector<char*> argv{const_cast<char*>(tool.c_str())};
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(tool.c_str(), argv.data());
      _exit(127);
    }
    return child;
  }

  // The exit code of a child that exited by itself; fails on a signal death.
  static int ExitCodeOf(pid_t child) {
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "killed by the signal instead of handling it";
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Waits until the trace the run streams (its body goes to a temporary
  // file beside the target as it runs) holds this many SPI frames that
  // begin with WRITE: a measure of how far the run got that a busy machine
  // stretches neither in time nor in the trace the check before the write
  // leaves.
  void WaitForWriteFrames(const std::string& target, int frames) const {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp) {
      for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(target + ".tmp-", 0) == 0 && WriteFrames(entry.path()) >= frames) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the run never streamed " << frames << " WRITE frames";
  }

  // The frames whose first byte is WRITE (0x02, A8 in bit 3 on a 25040) in
  // the VCD body's changes of CS ('c'), SCK ('k') and SI ('i').
  static int WriteFrames(const std::filesystem::path& body) {
    std::ifstream in(body);
    bool cs = true, sck = false, si = false;
    int bits = 0, count = 0;
    uint8_t first = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.size() != 2 || (line[0] != '0' && line[0] != '1')) continue;
      const bool level = line[0] == '1';
      if (line[1] == 'c') {
        if (cs && !level) bits = 0;
        cs = level;
      } else if (line[1] == 'i') {
        si = level;
      } else if (line[1] == 'k') {
        if (!cs && !sck && level && bits < 8) {
          first = static_cast<uint8_t>((first << 1) | (si ? 1 : 0));
          if (++bits == 8 && (first & ~0x08) == 0x02) ++count;
        }
        sck = level;
      }
    }
    return count;
  }

  std::string Stderr() const {
    const std::vector<uint8_t> bytes = FileBytes("stderr.txt");
    return std::string(bytes.begin(), bytes.end());
  }
};

}  // namespace

TEST_P(InterruptTest, PowersDownStoresTheChipAndTheTraceAndSaysSo) {
  MakeBlankChip(512);
  MakeFile("in.bin", Pattern(512));
  // Real time on the reference path: the write takes seconds, so the signal
  // lands inside it once the trace shows its first pages: past the check
  // before the write, whose marker at the half of an erased chip and its
  // restoring are two WRITE frames of their own.
  const pid_t child = Start({"write", "-c", "25040", "-i", "in.bin", "-q", "--trace", "write.vcd",
                             "--timing", "reference", "--port", "sim:25040,image=chip.img"});
  ASSERT_GT(child, 0);
  WaitForWriteFrames("write.vcd", 4);
  kill(child, GetParam().signal);
  EXPECT_EQ(ExitCodeOf(child), 128 + GetParam().signal) << Stderr();
  EXPECT_NE(Stderr().find("interrupted"), std::string::npos) << Stderr();
  const std::vector<uint8_t> memory = ChipMemory();
  EXPECT_NE(memory, Pattern(512)) << "the write ran to its end";
  EXPECT_NE(memory, std::vector<uint8_t>(512, 0xFF)) << "the chip's image was not stored";
  // How far it got, and that the chip holds just that: the new content up
  // to the end named, the old after it.
  const std::string err = Stderr();
  const size_t at = err.find("0x000-0x");
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_NE(err.find(" written, the rest holds its old content; run the write again", at),
            std::string::npos)
      << err;
  const uint32_t last = static_cast<uint32_t>(std::stoul(err.substr(at + 6), nullptr, 16));
  ASSERT_LT(last, 511u) << err;
  const std::vector<uint8_t> pattern = Pattern(512);
  EXPECT_TRUE(std::equal(pattern.begin(), pattern.begin() + last + 1, memory.begin())) << err;
  EXPECT_TRUE(std::all_of(memory.begin() + last + 1, memory.end(), [](uint8_t byte) {
    return byte == 0xFF;
  })) << err;

  std::ifstream in(PathOf("write.vcd"));
  const sim::VcdData vcd = sim::ParseVcd(in);
  const auto& vcc = vcd.changes.at("VCC");
  ASSERT_FALSE(vcc.empty());
  EXPECT_FALSE(vcc.back().second);
  for (const char* line : {"CS", "SCK", "SI", "AUX"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(vcd.changes.at(line).back().second);
    EXPECT_LT(vcd.changes.at(line).back().first, vcc.back().first);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest,
                         ::testing::Values(SignalCase{SIGINT, "SIGINT"},
                                           SignalCase{SIGTERM, "SIGTERM"},
                                           SignalCase{SIGHUP, "SIGHUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first Ctrl-C waits for the step under way, which may be long: a 93xx
// that never gets ready holds the reference path's erase for seconds. The
// second ends the program there and then.
TEST_F(InterruptTest, ASecondCtrlCEndsTheProgramAtOnce) {
  MakeChip(Pattern(128));
  const pid_t child = Start({"fill", "-c", "93C46", "--value", "0", "--timing", "reference",
                             "--port", "sim:93c46,fault=never-ready"});
  ASSERT_GT(child, 0);
  // Past the power-up (0.6 s), inside the erase's ready poll (seconds).
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  kill(child, SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(child, SIGINT);
  EXPECT_EQ(ExitCodeOf(child), 130) << Stderr();
  EXPECT_NE(Stderr().find("interrupted again"), std::string::npos) << Stderr();
}

}  // namespace lpt::test
