// Inputs that are not disk files: a device such as NUL or CON would feed a
// read without end or wait for the console.
#include <gtest/gtest.h>

#include "support/BinaryFile.h"
#include "support/RunErrors.h"

namespace lpt {
namespace {

TEST(BinaryFileSpecialFiles, ADeviceIsRefusedBeforeReading) {
  for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
    try {
      ReadFileBytes("NUL", 16, mode);
      ADD_FAILURE() << "read the NUL device as a file";
    } catch (const FileError& e) {
      EXPECT_EQ(e.kind(), FileErrorKind::NotAFile) << e.what();
      EXPECT_STREQ(e.what(), "NUL is a character device, not a file");
    }
  }
}

}  // namespace
}  // namespace lpt
