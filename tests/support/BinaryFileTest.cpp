#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/BinaryFile.h"
#include "support/RunErrors.h"
#include "support/TempFolder.h"

namespace lpt {
namespace {

using BinaryFile = TempFolderTest;
using Strings = std::vector<std::string>;

TEST_F(BinaryFile, ReadsExactlyTheCountFromTheStart) {
  const std::vector<uint8_t> bytes = Pattern(300);
  const std::string path = MakeFile("dump.bin", bytes);
  struct Case {
    size_t count;
    OpenMode mode;
  };
  for (const Case& c :
       {Case{0, OpenMode::ReadOnly}, Case{1, OpenMode::ReadOnly}, Case{256, OpenMode::ReadOnly},
        Case{300, OpenMode::ReadOnly}, Case{256, OpenMode::ReadWrite}}) {
    EXPECT_EQ(ReadFileBytes(path, c.count, c.mode),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.count))
        << c.count;
  }
  EXPECT_EQ(KindThrownBy([&] { ReadFileBytes(path, 301); }), FileErrorKind::ReadBeyondEnd);
  const std::string empty = MakeFile("empty.bin", {});
  EXPECT_EQ(KindThrownBy([&] { ReadFileBytes(empty, 1); }), FileErrorKind::ReadBeyondEnd);
  EXPECT_EQ(Contents(path), bytes);  // a read-write open changes nothing
}

TEST_F(BinaryFile, ReadsAWholeFileLargerThanOneChunk) {
  const std::vector<uint8_t> bytes = Pattern(200'000);
  EXPECT_EQ(ReadWholeFile(MakeFile("big.bin", bytes)), bytes);
  EXPECT_EQ(ReadWholeFile(MakeFile("empty.bin", {})), std::vector<uint8_t>());
}

TEST_F(BinaryFile, OpenFailuresNameTheirKindAndFile) {
  const std::string file = MakeFile("dump.bin", Pattern(16));
  struct Case {
    std::string path;
    FileErrorKind kind;
  };
  const Case cases[] = {
      {PathOf("missing.bin"), FileErrorKind::NotFound},
      {PathOf("no-such-folder/dump.bin"), FileErrorKind::PathNotFound},
      {file + "/dump.bin", FileErrorKind::PathNotFound},             // a file used as a folder
      {PathOf(std::string(300, 'n')), FileErrorKind::PathNotFound},  // name too long
      {"", FileErrorKind::PathNotFound},
      {folder_.string(), FileErrorKind::NotAFile},
  };
  for (const Case& c : cases) {
    for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
      try {
        ReadFileBytes(c.path, 1, mode);
        ADD_FAILURE() << "no error for " << c.path;
      } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), c.kind) << c.path << ": " << e.what();
        EXPECT_EQ(e.fileName(), c.path);
      }
    }
    EXPECT_EQ(KindThrownBy([&] { ReadWholeFile(c.path); }), c.kind) << c.path;
  }
}

TEST_F(BinaryFile, AFolderIsNamedAsOneForReadingAndWriting) {
  std::filesystem::create_directory(folder_ / "dumps");
  const std::string dumps = PathOf("dumps");
  for (const auto& attempt : std::vector<std::function<void()>>{
           [&] { ReadFileBytes(dumps, 1); },
           [&] { ReadFileBytes(dumps, 1, OpenMode::ReadWrite); },
           [&] { ReadFileStart(dumps, 1); },
           [&] { CheckWritableTarget(dumps); },
           [&] { WriteFileAtomically(dumps, Pattern(4)); },
       }) {
    try {
      attempt();
      ADD_FAILURE() << "a folder was taken for a file";
    } catch (const FileError& e) {
      EXPECT_EQ(e.kind(), FileErrorKind::NotAFile);
      EXPECT_EQ(std::string(e.what()), dumps + " is a folder, not a file");
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "dumps"));
}

// However large the file, no more than the limit is read, and its size is
// still told; sparse, so the test costs no disk.
TEST_F(BinaryFile, ReadsNoMoreThanTheLimitAndTellsTheSize) {
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  const std::string huge = MakeFile("huge.bin", Pattern(10));
  std::filesystem::resize_file(huge, kGiB);
  const FileStart start = ReadFileStart(huge, 513);
  EXPECT_EQ(start.size, kGiB);
  std::vector<uint8_t> expected = Pattern(10);
  expected.resize(513, 0x00);
  EXPECT_EQ(start.bytes, expected);

  const FileStart small = ReadFileStart(MakeFile("small.bin", Pattern(100)), 513);
  EXPECT_EQ(small.size, 100u);
  EXPECT_EQ(small.bytes, Pattern(100));

  try {
    ReadWholeFile(huge, OpenMode::ReadOnly, 4096);
    ADD_FAILURE() << "read a file over the limit";
  } catch (const UsageError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("huge.bin"), std::string::npos) << message;
    EXPECT_NE(message.find("1073741824"), std::string::npos) << message;
    EXPECT_NE(message.find("4096"), std::string::npos) << message;
  }
}

TEST_F(BinaryFile, ReadOnlyFileRefusesReadWriteMode) {
  const std::vector<uint8_t> bytes = Pattern(256);
  const std::string path = MakeFile("locked.bin", bytes);
  MakeReadOnly(path);
  EXPECT_EQ(ReadFileBytes(path, 256, OpenMode::ReadOnly), bytes);
  EXPECT_EQ(ReadWholeFile(path), bytes);
  EXPECT_EQ(KindThrownBy([&] { ReadFileBytes(path, 256, OpenMode::ReadWrite); }),
            FileErrorKind::AccessDenied);
}

TEST_F(BinaryFile, WritesNewAndReplacesOldLeavingNoTemporaryFile) {
  const std::string path = PathOf("out.bin");
  const std::vector<uint8_t> first = Pattern(512);
  WriteFileAtomically(path, first);
  EXPECT_EQ(Contents(path), first);
  const std::vector<uint8_t> second = {1, 2, 3};
  WriteFileAtomically(path, second);
  EXPECT_EQ(Contents(path), second);  // nothing of the longer old file is left
  WriteFileAtomically(path, std::vector<uint8_t>());
  EXPECT_EQ(Contents(path), std::vector<uint8_t>());
  EXPECT_EQ(Names(), Strings{"out.bin"});
}

TEST_F(BinaryFile, FailedWritesLeaveTheTargetAndNoTemporaryFile) {
  const std::vector<uint8_t> old = Pattern(64);
  const std::string locked = MakeFile("locked.bin", old);
  MakeReadOnly(locked);
  std::filesystem::create_directory(folder_ / "sub");
  struct Case {
    std::string path;
    FileErrorKind kind;
  };
  const Case cases[] = {
      {PathOf("no-such-folder/out.bin"), FileErrorKind::PathNotFound},
      {locked, FileErrorKind::AccessDenied},
      {PathOf("sub"), FileErrorKind::NotAFile},  // a folder cannot be replaced by a file
      {"", FileErrorKind::PathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindThrownBy([&] { WriteFileAtomically(c.path, Pattern(100)); }), c.kind) << c.path;
  }
  EXPECT_EQ(Contents(locked), old);
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "sub"));
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "sub"));
  EXPECT_EQ(Names(), (Strings{"locked.bin", "sub"}));
}

}  // namespace
}  // namespace lpt
