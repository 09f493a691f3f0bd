#include <gtest/gtest.h>

#include <filesystem>

#include "support/FileUnit.h"

namespace lpt {
namespace {

TEST(FileUnit, SplitsAtTheLastBackslash) {
  struct Case {
    std::string path;
    std::string dir;
    std::string name;
  };
  const Case cases[] = {
      {"C:\\Tools\\prog.exe", "C:\\Tools\\", "prog.exe"},
      {"C:\\prog.exe", "C:\\", "prog.exe"},
      {"C:\\a\\b\\c\\prog.exe", "C:\\a\\b\\c\\", "prog.exe"},
      {"prog.exe", "prog.exe", "prog.exe"},                             // no separator: both whole
      {"C:/Tools/prog.exe", "C:/Tools/prog.exe", "C:/Tools/prog.exe"},  // '/' does not count
      {"C:prog.exe", "C:prog.exe", "C:prog.exe"},
      {"C:\\Tools\\", "C:\\Tools\\", ""},
  };
  for (const Case& c : cases) {
    std::string dir = "stale";
    std::string name = "stale";
    SplitProgramPath(c.path, '\\', dir, name);
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

TEST(FileUnit, AddSlashAppendsOneSeparatorWhereMissing) {
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"C:\\WINDOWS", "C:\\WINDOWS\\"},
      {"C:\\", "C:\\"},
      {"C:\\WINDOWS\\system32\\", "C:\\WINDOWS\\system32\\"},
      {"C:/WINDOWS/", "C:/WINDOWS/\\"},  // only the backslash counts
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    AddSlash(path, '\\');
    EXPECT_EQ(path, c.expected) << c.path;
  }
  std::string native = "folder";
  AddSlash(native);
  EXPECT_EQ(native, std::string("folder") + PathSeparator);
}

TEST(FileUnit, FolderFromZeroedQueryBuffer) {
  // As the system-folder query leaves it: 2,049 zeroed characters, text at the front.
  char buffer[2049] = {};
  EXPECT_EQ(FolderFromBuffer(buffer, '\\'), "");  // a query that wrote nothing
  std::string("C:\\WINDOWS").copy(buffer, sizeof buffer - 1);
  EXPECT_EQ(FolderFromBuffer(buffer, '\\'), "C:\\WINDOWS\\");
  std::string("C:\\WINDOWS\\system32").copy(buffer, sizeof buffer - 1);
  EXPECT_EQ(FolderFromBuffer(buffer, '\\'), "C:\\WINDOWS\\system32\\");
  std::string(2048, 'x').copy(buffer, sizeof buffer - 1);
  EXPECT_EQ(FolderFromBuffer(buffer, '\\'), std::string(2048, 'x') + "\\");
}

TEST(FileUnit, StartUpFindsTheRunningProgram) {
  FileUnitStartUp();
  EXPECT_EQ(ExeName, LPT_TEST_PROGRAM_NAME);
  ASSERT_FALSE(ExeDir.empty());
  EXPECT_EQ(ExeDir.back(), PathSeparator);
  EXPECT_TRUE(std::filesystem::is_regular_file(ExeDir + ExeName)) << ExeDir + ExeName;
#ifdef _WIN32
  ASSERT_FALSE(WindowsDir.empty());
  EXPECT_EQ(WindowsDir.back(), '\\');
  EXPECT_TRUE(std::filesystem::is_directory(WindowsDir)) << WindowsDir;
  EXPECT_EQ(SystemDir.rfind(WindowsDir, 0), 0u) << SystemDir;  // system32 sits in Windows
  EXPECT_EQ(SystemDir.back(), '\\');
  EXPECT_TRUE(std::filesystem::is_directory(SystemDir)) << SystemDir;
#else
  EXPECT_EQ(WindowsDir, "");
  EXPECT_EQ(SystemDir, "");
#endif
  FileUnitShutDown();
  EXPECT_EQ(ExeDir, "");
  EXPECT_EQ(ExeName, "");
}

}  // namespace
}  // namespace lpt
