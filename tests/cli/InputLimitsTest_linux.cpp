// Inputs that are not what a chip image is: a named pipe with no writer, a
// device that never ends, a file of a gigabyte. Each is refused at once and
// without reading it, so the runs have little memory and an alarm: a tool
// that waited or read it all would fail here rather than hang.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "CliFixture.h"

namespace lpt::test {

namespace {

constexpr size_t kToolMemoryBytes = size_t{256} << 20;
constexpr unsigned kToolSeconds = 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;

class InputLimitsTest : public CliTest {
 protected:
  ToolRun RunBounded(const std::vector<std::string>& arguments) {
    return RunToolBounded(arguments, folder_.string(), kToolMemoryBytes, kToolSeconds);
  }

  // A sparse file: a gigabyte long, no disk used.
  void MakeHuge(const std::string& name) {
    MakeFile(name, {});
    std::filesystem::resize_file(PathOf(name), kGiB);
  }
};

}  // namespace

TEST_F(InputLimitsTest, InputsThatAreNoRegularFileAreRefusedAtOnce) {
  ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
  MakeBlankChip(512);
  struct Case {
    std::vector<std::string> arguments;
    std::string what;
  };
  const std::vector<Case> cases = {
      {{"write", "-c", "25040", "-i", "pipe", "--port", Sim("25040")},
       "pipe is a named pipe (FIFO), not a file"},
      {{"verify", "-c", "25040", "-i", "/dev/zero", "--port", Sim("25040")},
       "/dev/zero is a character device, not a file"},
      {{"write", "-c", "25040", "--format", "ihex", "-i", "/dev/zero", "--port", Sim("25040")},
       "/dev/zero is a character device"},
      {{"show", "/dev/zero"}, "/dev/zero is a character device"},
      {{"merge", "pipe", "pipe", "-o", "out.bin"}, "pipe is a named pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.what);
    const ToolRun run = RunBounded(c.arguments);
    EXPECT_EQ(run.exitCode, 4) << Said(run);
    EXPECT_NE(run.err.find(c.what), std::string::npos) << Said(run);
  }
  EXPECT_EQ(ChipMemory(), std::vector<uint8_t>(512, 0xFF));
  EXPECT_EQ(Names(), (std::vector<std::string>{kChipImage, "pipe"}));
}

// The simulated chip's image is claimed before it is read: the claim must
// not wait for a pipe's writer either.
TEST_F(InputLimitsTest, AnImageThatIsNoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
  for (const char* image : {"pipe", "/dev/zero"}) {
    SCOPED_TRACE(image);
    const ToolRun run = RunBounded({"read", "-c", "25040", "-o", "out.bin", "--port",
                                    std::string("sim:25040,time=virtual,image=") + image});
    EXPECT_EQ(run.exitCode, 3) << Said(run);
    EXPECT_NE(run.err.find(std::string(image) + " is a"), std::string::npos) << Said(run);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"pipe"}));
}

TEST_F(InputLimitsTest, AHugeFileIsJudgedByItsSizeWithoutReadingIt) {
  MakeHuge("huge.bin");
  MakeHuge("huge.hex");
  MakeBlankChip(512);
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> keyWords;
  };
  const std::vector<Case> cases = {
      {{"write", "-c", "25040", "-i", "huge.bin", "--port", Sim("25040")},
       {"huge.bin is 1073741824 bytes", "512", "--truncate"}},
      {{"write", "-c", "25040", "-i", "huge.hex", "--port", Sim("25040")},
       {"huge.hex is 1073741824 bytes", "bytes of text"}},
      {{"show", "huge.bin"}, {"huge.bin is 1073741824 bytes", "the 25512 holds 65536"}},
      {{"merge", "huge.bin", "huge.bin", "-o", "out.bin"}, {"huge.bin is 1073741824 bytes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.keyWords.front());
    const ToolRun run = RunBounded(c.arguments);
    EXPECT_EQ(run.exitCode, 3) << Said(run);
    for (const std::string& word : c.keyWords) {
      EXPECT_NE(run.err.find(word), std::string::npos) << word << "\n" << Said(run);
    }
  }
  EXPECT_EQ(ChipMemory(), std::vector<uint8_t>(512, 0xFF));

  // --truncate takes the start, and only the start is read.
  const ToolRun truncated =
      RunBounded({"write", "-c", "25040", "--truncate", "-i", "huge.bin", "--port", Sim("25040")});
  EXPECT_EQ(truncated.exitCode, 0) << Said(truncated);
  EXPECT_EQ(ChipMemory(), std::vector<uint8_t>(512, 0x00));
}

}  // namespace lpt::test
