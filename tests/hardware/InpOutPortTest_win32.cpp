// The inpout32.dll backend in this process, against the library's doubles
// in folders of the test's choosing: where it is looked for, the check of
// its driver, and Inp32/Out32 at the card's base.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "WindowsFolders.h"
#include "hardware/InpOutPort.h"
#include "support/FileUnit.h"

namespace lpt {
namespace {

using test::TempTree;

class InpOutPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_[0] = SystemDir;
    saved_[1] = WindowsDir;
    saved_[2] = ExeDir;
    system_ = SystemDir = tree_.Folder("system32");
    windows_ = WindowsDir = tree_.Folder("windows");
    program_ = ExeDir = tree_.Folder("program");
    log_ = tree_.Path("calls.log");
    SetEnvironmentVariableA("INPOUT_DOUBLE_LOG", log_.c_str());
    SetEnvironmentVariableA("INPOUT_DOUBLE_SIM", nullptr);
  }
  void TearDown() override {
    SystemDir = saved_[0];
    WindowsDir = saved_[1];
    ExeDir = saved_[2];
    SetEnvironmentVariableA("INPOUT_DOUBLE_LOG", nullptr);
  }
  void Put(const char* double_, const std::string& folder) {
    ASSERT_TRUE(TempTree::Copy(test::WindowsPath(double_), folder + "inpout32.dll"));
  }
  std::string Log() const { return test::ReadText(log_); }

  TempTree tree_{"inpout"};
  std::string system_, windows_, program_, log_;
  std::string saved_[3];
};

TEST_F(InpOutPortTest, AccessesGoThroughInp32AndOut32AtTheCardsBase) {
  Put(LPT_INPOUT_DOUBLE, windows_);
  InpOutPort port(0xD010);
  EXPECT_THROW(port.Write(0x378, 0x00), PortFault);  // nothing loaded yet
  std::string report;
  ASSERT_TRUE(port.Open(report)) << report;
  EXPECT_EQ(report, "loaded from " + windows_ + "inpout32.dll, its driver open");
  EXPECT_EQ(port.Describe(), "inpout 0xD010");

  port.Write(0x37A, 0x0B);  // the program's control register, at the card's
  EXPECT_EQ(port.Read(0x379), 0xFF);
  port.Write(0x278, 0x81);  // not one of the first port's: used as given
  port.Close();
  EXPECT_THROW(port.Read(0x379), PortFault);
  EXPECT_EQ(Log(),
            "attach\nIsInpOutDriverOpen\nOut32 0xD012 0x0B\nInp32 0xD011\nOut32 0x278 0x81\n"
            "detach (freed)\n");
}

TEST_F(InpOutPortTest, ALibraryWhoseDriverIsNotOpenIsGivenBack) {
  Put(LPT_INPOUT_DOUBLE_CLOSED, program_);
  // A whole copy further down is not tried: the driver is the system's one,
  // and another copy of the library would find it closed as well.
  Put(LPT_INPOUT_DOUBLE, system_);
  InpOutPort port(0x378);
  std::string report;
  EXPECT_FALSE(port.Open(report));
  EXPECT_NE(report.find(program_ + "inpout32.dll: its driver is not open"), std::string::npos)
      << report;
  EXPECT_NE(report.find("as administrator"), std::string::npos) << report;
  EXPECT_EQ(Log(), "attach\nIsInpOutDriverOpen\ndetach (freed)\n");
  EXPECT_THROW(port.Read(0x379), PortFault);
}

TEST_F(InpOutPortTest, ACopyLackingAnEntryIsPassedOverForTheNextPlace) {
  Put(LPT_INPOUT_DOUBLE_NOOUT, program_);
  InpOutPort port(0x378);
  std::string report;
  EXPECT_FALSE(port.Open(report));
  EXPECT_NE(report.find(program_ + "inpout32.dll lacks Out32"), std::string::npos) << report;
  EXPECT_NE(report.find(system_ + "inpout32.dll: not found"), std::string::npos) << report;
  EXPECT_EQ(Log(), "attach\ndetach (freed)\n");  // never asked about its driver

  Put(LPT_INPOUT_DOUBLE, system_);
  ASSERT_TRUE(port.Open(report)) << report;
  EXPECT_EQ(report, "loaded from " + system_ + "inpout32.dll, its driver open");
}

}  // namespace
}  // namespace lpt
