// lpt-eeprom-workbench as a whole process on Linux: what it answers without
// a display, and the signals that end it, which close the window as its own
// close does (the operation cancelled, the socket powered down, the settings
// written back) and end the program with 128 + the signal's number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "WindowProcess_linux.h"

namespace lpt::test {
namespace {

class WorkbenchProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("lpt-workbench-" + std::string(info->name()) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

const WindowProcess::Environment kNoDisplay = {
    {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"QT_QPA_PLATFORM", nullptr}};

TEST_F(WorkbenchProcessTest, WithoutADisplayHelpAndVersionAnswerAndTheRestIsRefusedWith3) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* out;  // how stdout begins
    const char* err;  // what stderr says
  } cases[] = {
      {{"--help"}, 0, "Usage: lpt-eeprom-workbench [--port PORT", ""},
      {{"--version"}, 0, "lpt-eeprom-workbench ", ""},
      {{}, 3, "", "lpt-eeprom-workbench: no display to open the window on"},
      {{"-c", "93C66", "--org", "12"}, 3, "", "--org \"12\": expected 8 or 16"},
      {{"--port", "sim", "--base", "0x278"}, 3, "", "--base applies to --port direct only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(no arguments)" : c.args[0]);
    WindowProcess workbench(LPT_WORKBENCH_EXE, c.args, folder_.string(), kNoDisplay);
    EXPECT_EQ(workbench.Wait(10), c.code) << workbench.Err();
    EXPECT_EQ(workbench.Out().rfind(c.out, 0), 0u) << workbench.Out();
    EXPECT_NE(workbench.Err().find(c.err), std::string::npos) << workbench.Err();
    EXPECT_EQ(workbench.Err().find("Reinstalling"), std::string::npos) << workbench.Err();
  }
}

TEST_F(WorkbenchProcessTest, ASignalClosesTheWindowAsItsOwnCloseDoesAndEndsWith128PlusIt) {
  for (const EndingSignal& c : kEndingSignals) {
    SCOPED_TRACE(c.name);
    const std::string settings = "settings-" + std::to_string(c.signal) + ".ini";
    // A read of the simulated socket in real time, then the window idle.
    WindowProcess workbench(
        LPT_WORKBENCH_EXE, {"--settings", settings, "-c", "25640", "--port", "sim:25640", "--read"},
        folder_.string(), {{"QT_QPA_PLATFORM", "offscreen"}});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    workbench.Signal(c.signal);
    EXPECT_EQ(workbench.Wait(10), 128 + c.signal) << workbench.Err();
    EXPECT_NE(workbench.Err().find(std::string("interrupted by ") + c.name), std::string::npos)
        << workbench.Err();
    // The window's own close wrote its settings back.
    EXPECT_TRUE(std::filesystem::exists(folder_ / settings));
  }
}

}  // namespace
}  // namespace lpt::test
