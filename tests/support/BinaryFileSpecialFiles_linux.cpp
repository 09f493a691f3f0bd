// Inputs and outputs that are not regular files: a named pipe with no
// writer would block the read for ever, a device would feed it without end,
// and renaming over a device node would replace it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/BinaryFile.h"
#include "support/RunErrors.h"
#include "support/TempFolder.h"

namespace lpt {
namespace {

using BinaryFileSpecialFiles = TempFolderTest;

// The NotAFile message of f, or a failure.
template <typename F>
std::string NotAFileMessage(F f) {
  try {
    f();
  } catch (const FileError& e) {
    EXPECT_EQ(e.kind(), FileErrorKind::NotAFile) << e.what();
    return e.what();
  }
  ADD_FAILURE() << "no FileError";
  return "";
}

TEST_F(BinaryFileSpecialFiles, InputsThatAreNoRegularFileAreRefusedBeforeReading) {
  const std::string fifo = PathOf("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string what;
  };
  const Case cases[] = {
      {fifo, fifo + " is a named pipe (FIFO), not a file"},
      {"/dev/zero", "/dev/zero is a character device, not a file"},
  };
  for (const Case& c : cases) {
    for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
      EXPECT_EQ(NotAFileMessage([&] { ReadFileBytes(c.path, 16, mode); }), c.what);
    }
    EXPECT_EQ(NotAFileMessage([&] { ReadFileStart(c.path, 16); }), c.what);
    EXPECT_EQ(NotAFileMessage([&] { ReadWholeFile(c.path); }), c.what);
  }
}

TEST_F(BinaryFileSpecialFiles, ADeviceIsNeverReplacedByAWrite) {
  struct stat before {};
  ASSERT_EQ(stat("/dev/null", &before), 0);
  EXPECT_EQ(NotAFileMessage([] { WriteFileAtomically("/dev/null", std::vector<uint8_t>{1}); }),
            "/dev/null is a character device, not a file");
  EXPECT_EQ(NotAFileMessage([] { CheckWritableTarget("/dev/null"); }),
            "/dev/null is a character device, not a file");
  struct stat after {};
  ASSERT_EQ(stat("/dev/null", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_ino, before.st_ino);
}

}  // namespace
}  // namespace lpt
