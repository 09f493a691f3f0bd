// The Windows workbench's settings file: what it stores comes back, and a
// damaged or odd value gives the default for that value alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "workbench/win32/Win32WorkbenchSettings.h"

namespace lpt::workbench {
namespace {

class Win32WorkbenchSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "lpt-workbench-settings-" + std::to_string(GetCurrentProcessId()) +
            ".ini";
    DeleteFileA(path_.c_str());
  }
  void TearDown() override { DeleteFileA(path_.c_str()); }

  void Write(const std::string& text) {
    std::ofstream(path_, std::ios::binary) << "[workbench]\r\n" << text;
  }

  std::string path_;
};

TEST_F(Win32WorkbenchSettingsTest, WhatIsStoredComesBack) {
  Win32WorkbenchSettings stored;
  stored.part = {"93C66", 8};
  stored.port = {PortSetting::Kind::Sim, "93C66,time=virtual,org=8"};
  stored.profile = "reference";  // not the default
  stored.adapter = "C:\\cables\\mine.adapter";
  stored.width = 1200;
  stored.height = 640;
  ASSERT_TRUE(SaveWin32Settings(path_, stored));

  const Win32WorkbenchSettings loaded = LoadWin32Settings(path_);
  EXPECT_EQ(loaded.part.chip, "93C66");
  EXPECT_EQ(loaded.part.org, 8);
  EXPECT_EQ(loaded.port.kind, PortSetting::Kind::Sim);
  EXPECT_EQ(loaded.port.detail, "93C66,time=virtual,org=8");
  EXPECT_EQ(loaded.profile, "reference");
  EXPECT_EQ(loaded.adapter, "C:\\cables\\mine.adapter");
  EXPECT_EQ(loaded.width, 1200);
  EXPECT_EQ(loaded.height, 640);
}

TEST_F(Win32WorkbenchSettingsTest, DamagedValuesFallBackToTheDefaultsOneByOne) {
  const Win32WorkbenchSettings defaults;
  struct Case {
    const char* text;
    const char* chip;
    PortSetting::Kind port;
    int width;
  };
  const Case cases[] = {
      // A part the catalogue lacks, a port kind that is none, a size in words.
      {"chip=25999\r\nport=serial\r\nwidth=wide\r\nheight=700\r\n", "25040",
       PortSetting::Kind::Auto, defaults.width},
      // An organisation a 25xx does not have; a window too small to use.
      {"chip=25040\r\norg=16\r\nport=direct\r\nwidth=20\r\nheight=20\r\n", "25040",
       PortSetting::Kind::Direct, defaults.width},
      // Bytes that are no text at all, and a size past any screen.
      {"chip=\x01\xfe\xff\r\nport=\x80\r\nwidth=99999999\r\nheight=700\r\n", "25040",
       PortSetting::Kind::Auto, defaults.width},
      // A good part beside a bad profile.
      {"chip=25640\r\nprofile=warp\r\nwidth=1000\r\nheight=800\r\n", "25640",
       PortSetting::Kind::Auto, 1000},
  };
  for (const Case& c : cases) {
    Write(c.text);
    const Win32WorkbenchSettings loaded = LoadWin32Settings(path_);
    EXPECT_EQ(loaded.part.chip, c.chip) << c.text;
    EXPECT_EQ(loaded.port.kind, c.port) << c.text;
    EXPECT_EQ(loaded.profile, defaults.profile) << c.text;
    EXPECT_EQ(loaded.width, c.width) << c.text;
  }
}

TEST_F(Win32WorkbenchSettingsTest, NoFileGivesTheDefaults) {
  const Win32WorkbenchSettings loaded = LoadWin32Settings(path_ + ".missing");
  EXPECT_EQ(loaded.part.chip, Win32WorkbenchSettings().part.chip);
  EXPECT_EQ(loaded.port.kind, PortSetting::Kind::Auto);
}

}  // namespace
}  // namespace lpt::workbench
