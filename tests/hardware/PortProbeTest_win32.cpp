#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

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

// LoadPortDriver with the system, Windows and program folders pointing at
// folders of the test's choosing, and the double's log in the same tree.
class PortDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_[0] = SystemDir;
    saved_[1] = WindowsDir;
    saved_[2] = ExeDir;
    system_ = SystemDir = tree_.Folder("system32");
    windows_ = WindowsDir = tree_.Folder("windows");
    program_ = tree_.Folder("program");
    log_ = tree_.Path("calls.log");
    SetEnvironmentVariableA("NTPORT_DOUBLE_LOG", log_.c_str());
  }
  void TearDown() override {
    UnloadPortDriver();
    SystemDir = saved_[0];
    WindowsDir = saved_[1];
    ExeDir = saved_[2];
    SetEnvironmentVariableA("NTPORT_DOUBLE_LOG", nullptr);
  }
  std::string Log() const { return test::ReadText(log_); }

  TempTree tree_{"driver"};
  std::string system_, windows_, program_, log_;
  std::string saved_[3];
};

// The program's own folder first, as the system's own search would find the
// copy shipped beside the program: a stale copy in the system folder must
// not win over it.
TEST_F(PortDriverTest, LoadsByFullNameFromTheProgramThenTheSystemThenTheWindowsFolder) {
  ExeDir = program_;
  const struct {
    const char* layout;
    std::vector<std::string> holders;  // folders with a copy of the library
    std::string loadedFrom;
  } cases[] = {
      {"system folder only", {system_}, system_},
      {"Windows folder only", {windows_}, windows_},
      {"program folder only", {program_}, program_},
      {"all three", {system_, windows_, program_}, program_},
      {"Windows and program folders", {windows_, program_}, program_},
      {"system and Windows folders", {system_, windows_}, system_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    for (const std::string& folder : {system_, windows_, program_}) {
      DeleteFileA((folder + "ntport.dll").c_str());
    }
    for (const std::string& folder : c.holders) {
      ASSERT_TRUE(TempTree::Copy(test::WindowsPath(LPT_NTPORT_DOUBLE), folder + "ntport.dll"));
    }
    ASSERT_TRUE(LoadPortDriver()) << PortDriverFailure;
    EXPECT_EQ(lstrcmpiA(PortDriverSource.c_str(), (c.loadedFrom + "ntport.dll").c_str()), 0)
        << PortDriverSource;
    UnloadPortDriver();
  }
}

TEST_F(PortDriverTest, AFolderThatIsNoFullPathIsNotTried) {
  // Each of these would find a library in the current folder if it were
  // handed to the system: none may be.
  const std::string current = tree_.Folder("current");
  ASSERT_TRUE(TempTree::Copy(test::WindowsPath(LPT_NTPORT_DOUBLE), current + "ntport.dll"));
  char saved[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(MAX_PATH, saved);
  ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
  SystemDir = "";
  WindowsDir = "..\\current\\";
  ExeDir = ".\\";
  EXPECT_FALSE(LoadPortDriver());
  EXPECT_EQ(PortDriverHandle, nullptr);
  SetCurrentDirectoryA(saved);
  EXPECT_EQ(Log(), "");
  EXPECT_NE(PortDriverFailure.find("system folder unknown"), std::string::npos)
      << PortDriverFailure;
}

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

TEST_F(PortDriverTest, LibraryLackingAnEntryIsFreedNamedAndTheNextPlaceTried) {
  ExeDir = program_;
  ASSERT_TRUE(
      TempTree::Copy(test::WindowsPath(LPT_NTPORT_DOUBLE_NODISABLE), program_ + "ntport.dll"));
  // Alone, it is freed and nothing is loaded.
  EXPECT_FALSE(LoadPortDriver());
  EXPECT_EQ(PortDriverHandle, nullptr);
  EXPECT_EQ(EnablePortsEntry, nullptr);
  EXPECT_EQ(DisablePortsEntry, nullptr);
  EXPECT_NE(PortDriverFailure.find(program_ + "ntport.dll lacks DisablePorts"), std::string::npos)
      << PortDriverFailure;
  EXPECT_EQ(Log(), "attach\ndetach (freed)\n");

  // With a whole copy in the Windows folder, that one is loaded, and the
  // report still names the one that lacked an entry.
  ASSERT_TRUE(TempTree::Copy(test::WindowsPath(LPT_NTPORT_DOUBLE), windows_ + "ntport.dll"));
  ASSERT_TRUE(LoadPortDriver()) << PortDriverFailure;
  EXPECT_EQ(lstrcmpiA(PortDriverSource.c_str(), (windows_ + "ntport.dll").c_str()), 0)
      << PortDriverSource;
  EXPECT_NE(PortDriverFailure.find(program_ + "ntport.dll lacks DisablePorts"), std::string::npos)
      << PortDriverFailure;
  EXPECT_NE(PortDriverFailure.find(system_ + "ntport.dll: not found"), std::string::npos)
      << PortDriverFailure;
  EXPECT_EQ(Log(), "attach\ndetach (freed)\nattach\ndetach (freed)\nattach\n");
}

}  // namespace
}  // namespace lpt
