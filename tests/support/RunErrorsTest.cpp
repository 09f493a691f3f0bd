#include <gtest/gtest.h>

#include "support/RunErrors.h"

namespace lpt {
namespace {

TEST(RunErrors, FileErrorNamesTheFailureAndTheFile) {
  struct Case {
    FileErrorKind kind;
    const char* message;
  };
  const Case cases[] = {
      {FileErrorKind::NotFound, "File not found: codeddata9.bin"},
      {FileErrorKind::PathNotFound, "Path not found: codeddata9.bin"},
      {FileErrorKind::AccessDenied, "File access denied: codeddata9.bin"},
      {FileErrorKind::TooManyOpenFiles, "Too many open files: codeddata9.bin"},
      {FileErrorKind::ReadBeyondEnd, "Read beyond end of file: codeddata9.bin"},
      {FileErrorKind::DiskFull, "Disk full: codeddata9.bin"},
      {FileErrorKind::IoError, "I/O error: codeddata9.bin"},
  };
  for (const Case& c : cases) {
    const FileError error(c.kind, "codeddata9.bin");
    EXPECT_STREQ(error.what(), c.message);
    EXPECT_EQ(error.kind(), c.kind);
    EXPECT_EQ(error.fileName(), "codeddata9.bin");
  }
}

TEST(RunErrors, NotAFileSaysWhatItIsInstead) {
  const FileError error(FileErrorKind::NotAFile, "dumps", "a folder");
  EXPECT_STREQ(error.what(), "dumps is a folder, not a file");
  EXPECT_EQ(error.fileName(), "dumps");
}

TEST(RunErrors, RangeErrorCarriesItsDetail) {
  EXPECT_STREQ(RangeError().what(), "Range check error");
  EXPECT_STREQ(RangeError("bit index 8").what(), "Range check error: bit index 8");
  EXPECT_STREQ(RangeError("").what(), "Range check error");
}

}  // namespace
}  // namespace lpt
