#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "WindowsFolders.h"
#include "hardware/NTPort.h"
#include "hardware/nthard.h"
#include "support/FileUnit.h"

namespace lpt {
namespace {

using test::TempTree;

TEST(PortProbe, DirectReadFaultsUnderThisWindows) {
  ConfigurePorts(ParsePortChoice("direct"));
  // Wine runs user code without I/O privilege, as the NT family does.
  EXPECT_TRUE(PortIoFaults());
  EXPECT_TRUE(PortIoFaults());
  ResetPorts();
}

// LoadPortDriver with ExeDir pointing at a folder of the test's choosing,
// and the double's log in the same tree.
class PortDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedExeDir_ = ExeDir;
    program_ = tree_.Folder("program");
    log_ = tree_.Path("calls.log");
    SetEnvironmentVariableA("NTPORT_DOUBLE_LOG", log_.c_str());
  }
  void TearDown() override {
    UnloadPortDriver();
    ExeDir = savedExeDir_;
    SetEnvironmentVariableA("NTPORT_DOUBLE_LOG", nullptr);
  }
  std::string Log() const { return test::ReadText(log_); }

  TempTree tree_{"driver"};
  std::string program_, log_, savedExeDir_;
};

TEST_F(PortDriverTest, SecondLoadWhileHeldChangesNothing) {
  ASSERT_TRUE(TempTree::Copy(test::WindowsPath(LPT_NTPORT_DOUBLE), program_ + "ntport.dll"));
  ExeDir = program_;
  ASSERT_TRUE(LoadPortDriver());
  void* handle = PortDriverHandle;
  PortRangeEntry enable = EnablePortsEntry, disable = DisablePortsEntry;
  EXPECT_NE(handle, nullptr);
  EXPECT_NE(enable, nullptr);
  EXPECT_NE(disable, nullptr);
  EXPECT_EQ(lstrcmpiA(PortDriverSource.c_str(), (program_ + "ntport.dll").c_str()), 0)
      << PortDriverSource;

  EXPECT_FALSE(LoadPortDriver());
  EXPECT_EQ(PortDriverHandle, handle);
  EXPECT_EQ(EnablePortsEntry, enable);
  EXPECT_EQ(DisablePortsEntry, disable);
  EXPECT_EQ(Log(), "attach\n");  // loaded once, no entry called

  UnloadPortDriver();
  EXPECT_EQ(PortDriverHandle, nullptr);
  EXPECT_EQ(Log(), "attach\ndetach (freed)\n");
}

TEST_F(PortDriverTest, LibraryLackingAnEntryIsFreedAndNotUsed) {
  ASSERT_TRUE(
      TempTree::Copy(test::WindowsPath(LPT_NTPORT_DOUBLE_NODISABLE), program_ + "ntport.dll"));
  ExeDir = program_;
  EXPECT_FALSE(LoadPortDriver());
  EXPECT_EQ(PortDriverHandle, nullptr);
  EXPECT_EQ(EnablePortsEntry, nullptr);
  EXPECT_EQ(DisablePortsEntry, nullptr);
  EXPECT_NE(PortDriverFailure.find("lacks DisablePorts"), std::string::npos) << PortDriverFailure;
  EXPECT_EQ(Log(), "attach\ndetach (freed)\n");
}

TEST_F(PortDriverTest, NeverLoadsFromTheCurrentFolder) {
  // The library in the current folder and no usable program folder: both
  // attempts must miss it.
  const std::string current = tree_.Folder("current");
  ASSERT_TRUE(TempTree::Copy(test::WindowsPath(LPT_NTPORT_DOUBLE), current + "ntport.dll"));
  char saved[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(MAX_PATH, saved);
  ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
  ExeDir.clear();  // a bare name would be searched for in the current folder
  EXPECT_FALSE(LoadPortDriver());
  EXPECT_EQ(PortDriverHandle, nullptr);
  SetCurrentDirectoryA(saved);
  EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace lpt
